-- A headless Ardour session with the plug-in on a track, set to the settings given, saved. What
-- Ardour keeps of the plug-in is checked by saved-state.sh. Paths and settings come from the
-- environment.
collectgarbage("stop")

local work = assert(os.getenv("HOLLOWAVE_WORK"))
local format = assert(os.getenv("HOLLOWAVE_FORMAT"))
local settings = assert(os.getenv("HOLLOWAVE_SETTINGS"))
local S = dofile(assert(os.getenv("HOLLOWAVE_SCRIPTS")) .. "/hollowave_session.lua")

AudioEngine:set_backend("None (Dummy)", "", "")
if not create_session(work .. "/session", "hollowave", 48000) then S.fail("no session") end
local tracks = Session:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
S.requireListed(format)
local insert = S.addPlugin(tracks:front(), format, 0)
local byLabel = S.parameters(insert:to_insert():plugin(0))
S.applySettings(insert, byLabel, settings)
-- The values reach the plug-in with Ardour's next cycles.
ARDOUR.LuaAPI.usleep(500000)
Session:save_state("", false, false, false, false, false)
S.mark(work, "saved")
os.exit(0)
