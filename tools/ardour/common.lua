-- Shared by the Ardour check's scripts: the instrument on the session's one track, its parameters by label,
-- a WAV's samples, and lines the driver reads.

function say (...)
	print (string.format (...))
	io.stdout:flush ()
end

function fail (...)
	say ("FAIL: " .. string.format (...))
	os.exit (1)
end

-- The instrument's insert on the track the check made.
function instrument ()
	local track = Session:route_by_name ("Morvane")
	if track:isnil () then fail ("no track named Morvane") end
	local proc = track:nth_plugin (0)
	if proc:isnil () then fail ("no plug-in on the track") end
	return proc
end

-- Ardour's index of the parameter with this label, as Ardour numbers them.
function param_index (proc, label)
	local plugin = proc:to_plugininsert ():plugin (0)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == label then return i end
	end
	fail ("no parameter %s", label)
end

function param (proc, index)
	local value, ok = ARDOUR.LuaAPI.get_processor_param (proc, index, true)
	if not ok then fail ("parameter %d unreadable", index) end
	return value
end

-- Every parameter as Ardour reads it, one line, labels and values.
function all_params (proc)
	local plugin = proc:to_plugininsert ():plugin (0)
	local parts = {}
	for i = 0, plugin:parameter_count () - 1 do
		parts[#parts + 1] = string.format ("%s=%.6f", plugin:parameter_label (i), param (proc, i))
	end
	return table.concat (parts, ";")
end

function now_ms ()
	return ARDOUR.LuaAPI.monotonic_time () / 1000.0
end

-- A float WAV's samples: the data chunk's bytes (headers hold a time stamp) and its peak.
function wav_data (path)
	local f = io.open (path, "rb")
	if not f then fail ("no render %s", path) end
	local bytes = f:read ("a")
	f:close ()
	local at = 13
	while at + 8 <= #bytes do
		local id, size = string.unpack ("<c4I4", bytes, at)
		if id == "data" then
			local data = bytes:sub (at + 8, at + 7 + size)
			local peak = 0
			for i = 1, #data - 3, 4 do
				local s = math.abs (string.unpack ("<f", data, i))
				if s > peak then peak = s end
			end
			return data, peak
		end
		at = at + 8 + size + (size % 2)
	end
	fail ("no data chunk in %s", path)
end
