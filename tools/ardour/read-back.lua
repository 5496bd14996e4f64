-- Reopens saved snapshots and says what Ardour reads from each: every parameter, or one by label.
-- Arguments: session folder, then snapshot names; a name "snapshot:Label" reads that parameter only.
dofile (os.getenv ("MORVANE_ARDOUR_LUA") .. "/common.lua")
local dir = arg[1]

local function read (snapshot, label)
	local proc = instrument ()
	if label then
		say ("param %s %s %.6f", snapshot, label, param (proc, param_index (proc, label)))
	else
		say ("params %s %s", snapshot, all_params (proc))
	end
end

for i = 2, #arg do
	local snapshot, label = arg[i]:match ("^([^:]+):?(.*)$")
	Session = load_session (dir, snapshot)
	if not Session then fail ("session %s not loaded", snapshot) end
	ARDOUR.LuaAPI.usleep (200000) -- for the plug-in's restart, which reaches Ardour after the load
	read (snapshot, label ~= "" and label or nil)
	collectgarbage ()
	close_session ()
end
