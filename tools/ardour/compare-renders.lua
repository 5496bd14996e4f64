-- Renders: the first must sound (not silent), the second differ from it, and every later one be bit-identical
-- to the second. Arguments: WAV files.
dofile (os.getenv ("MORVANE_ARDOUR_LUA") .. "/common.lua")
local base, basePeak = wav_data (arg[1])
local changed, changedPeak = wav_data (arg[2])
say ("render peaks %.4f and %.4f", basePeak, changedPeak)
if basePeak < 0.01 then fail ("the chord rendered silent (peak %.6f)", basePeak) end
if changed == base then fail ("the parameter change is not heard: the renders are identical") end
for i = 3, #arg do
	if wav_data (arg[i]) ~= changed then fail ("%s differs from %s", arg[i], arg[2]) end
end
say ("renders compared")
