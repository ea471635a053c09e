-- Builds the session the editor test opens in Ardour's GUI: one stereo track with the plug-in.
-- Prints the ids of the track's route and of the plug-in's processor, which name the plug-in's
-- editor window in the session's saved window list.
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
local track = tracks:front()
local insert = ARDOUR.LuaAPI.new_plugin(Session, "Morvane Hollowave", pluginType, "")
if insert:isnil() then fail("plug-in not created") end
track:add_processor_by_index(insert, 0, nil, true)
Session:save_state("", false, false, false, false, false)
print("ids " .. track:to_stateful():id():to_s() .. " " .. insert:to_stateful():id():to_s())
-- Closing sessions may crash in this tool; everything is written already.
os.exit(0)
