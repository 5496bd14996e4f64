-- Makes the check's session: Morvane on a MIDI track, a four-note chord, saved as it stands ("base") and with
-- the cutoff turned down ("cutoff").  Arguments: session folder, name.
dofile (os.getenv ("MORVANE_ARDOUR_LUA") .. "/common.lua")
local dir, name = arg[1], arg[2]

Session = create_session (dir, name, 48000)
if not Session then fail ("session not created") end

local function add_track ()
	local info = ARDOUR.LuaAPI.new_plugin_info ("Morvane", ARDOUR.PluginType.VST3)
	if info:isnil () then fail ("Morvane is not among Ardour's VST3 plug-ins (the scan found nothing)") end
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "Morvane",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then fail ("no MIDI track with Morvane") end
end

local function add_chord ()
	local track = Session:route_by_name ("Morvane"):to_track ()
	local length = Temporal.timepos_t (4 * 48000)
	local region = track:bounce_range (0, 4 * 48000, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (),
		false, "chord")
	local playlist = track:playlist ()
	Session:begin_reversible_command ("insert region")
	playlist:to_stateful ():clear_changes ()
	playlist:add_region (region, Temporal.timepos_t (0), 1, false)
	Session:add_stateful_diff_command (playlist:to_statefuldestructible ())
	Session:commit_reversible_command (nil)
	local model = region:to_midiregion ():midi_source (0):model ()
	local cmd = model:new_note_diff_command ("chord")
	for _, note in ipairs ({48, 55, 60, 63}) do
		cmd:add (ARDOUR.LuaAPI.new_noteptr (0, Temporal.Beats (0, 0), Temporal.Beats (6, 0), note, 100))
	end
	model:apply_command (Session, cmd)
	say ("chord written, session %d samples", Session:current_end_sample () - Session:current_start_sample ())
end

local function save (snapshot)
	if Session:save_state (snapshot, false, false, false, false, false) ~= 0 then fail ("%s not saved", snapshot) end
end

local function turn_cutoff_down ()
	local proc = instrument ()
	local cutoff = param_index (proc, "Cutoff")
	say ("Cutoff as made %.6f", param (proc, cutoff))
	ARDOUR.LuaAPI.set_processor_param (proc, cutoff, 0.25)
	say ("Cutoff set %.6f", param (proc, cutoff))
end

add_track ()
add_chord ()
save ("base")
turn_cutoff_down ()
save ("cutoff")
collectgarbage ()
close_session ()
say ("session made")
