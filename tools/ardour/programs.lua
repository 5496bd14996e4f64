-- Chooses every factory program through Ardour's preset interface, as its preset menu does, then saves a
-- preset with Ardour and loads it back, then sends a switch and a choice values between their steps. Each
-- program's parameters as Ardour reads them and a snapshot of the session follow each choice, for the driver
-- to check. Arguments: session folder, snapshot.
dofile (os.getenv ("MORVANE_ARDOUR_LUA") .. "/common.lua")
local dir, snapshot = arg[1], arg[2]
local settle_us = 200000 -- for the plug-in's restart, which reaches Ardour after its call

Session = load_session (dir, snapshot)
if not Session then fail ("session %s not loaded", snapshot) end

local function save (name)
	if Session:save_state (name, false, false, false, false, false) ~= 0 then fail ("%s not saved", name) end
end

local function program_uri (plugin, n)
	return string.format ("VST3-P:%s:%04d", plugin:unique_id (), n)
end

local function choose (plugin, uri, what)
	local record = plugin:preset_by_uri (uri)
	if not record or record.uri ~= uri then fail ("%s: Ardour lists no preset %s", what, uri) end
	say ("choose %s", what)
	local started = now_ms ()
	if not plugin:load_preset (record) then fail ("%s: load_preset refused", what) end
	say ("chosen %s in %.0f ms", what, now_ms () - started)
	ARDOUR.LuaAPI.usleep (settle_us)
end

local function programs ()
	local proc = instrument ()
	local plugin = proc:to_plugininsert ():plugin (0)
	for n = 1, 22 do
		choose (plugin, program_uri (plugin, n), "program " .. n)
		say ("params program-%d %s", n, all_params (proc))
		save ("program-" .. n)
	end
end

local function preset_saved_and_loaded ()
	local proc = instrument ()
	local plugin = proc:to_plugininsert ():plugin (0)
	choose (plugin, program_uri (plugin, 7), "program 7 again")
	local record = plugin:save_preset ("Ardour saved")
	if not record or record.uri == "" then fail ("Ardour saved no preset") end
	local saved = all_params (proc)
	choose (plugin, program_uri (plugin, 0), "program 0")
	if all_params (proc) == saved then fail ("program 0 reads as program 7") end
	choose (plugin, record.uri, "the preset Ardour saved")
	local loaded = all_params (proc)
	if loaded ~= saved then fail ("the preset Ardour saved loads as\n%s\nsaved as\n%s", loaded, saved) end
	say ("preset saved and loaded back")
end

-- A value between a switch's or a choice's steps reads back as the step the plug-in holds (Ardour itself
-- turns a switch on for any value above 0).
local function between_steps ()
	local proc = instrument ()
	for _, case in ipairs ({{"Gate Step 1", 0.3, 1}, {"Gate Step 1", 0, 0}, {"Distortion Type", 0.54, 0.6},
		{"Distortion Type", 0.14, 0.2}, {"Distortion Type", 0.94, 1}}) do
		local label, sent, step = case[1], case[2], case[3]
		ARDOUR.LuaAPI.set_processor_param (proc, param_index (proc, label), sent)
		ARDOUR.LuaAPI.usleep (settle_us)
		local read = param (proc, param_index (proc, label))
		if math.abs (read - step) > 1e-6 then
			fail ("%s set to %.2f reads back %.6f, not %.6f", label, sent, read, step)
		end
		say ("%s set to %.2f reads back %.6f", label, sent, read)
	end
end

programs ()
preset_saved_and_loaded ()
between_steps ()
collectgarbage ()
close_session ()
say ("programs done")
