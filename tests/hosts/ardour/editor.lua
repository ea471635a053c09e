-- A headless Ardour session with one track and the plug-in on it, saved for the GUI to open
-- (editor.sh). Paths and the format come from the environment (ardour-env.sh).
local work = assert(os.getenv("HOLLOWAVE_WORK"))
local format = assert(os.getenv("HOLLOWAVE_FORMAT"))
local pluginType = assert(({ VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 })[format], format)

local function fail(message)
  print("FAIL: " .. message)
  os.exit(1)
end

AudioEngine:set_backend("None (Dummy)", "", "")
if not create_session(work .. "/session", "hollowave", 48000) then fail("no session") end
local tracks = Session:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local insert = ARDOUR.LuaAPI.new_plugin(Session, "Morvane Hollowave", pluginType, "")
if insert:isnil() then fail("plug-in not created") end
tracks:front():add_processor_by_index(insert, 0, nil, true)
Session:save_state("", false, false, false, false, false)
print("saved")
-- Closing sessions may crash in this tool; everything is written already.
os.exit(0)
