-- A headless Ardour session: a stereo track plays the main material into the plug-in, a second
-- track feeds its sidechain, and the master bus is exported as 32-bit float WAV. Paths and
-- settings come from the environment (session.sh). Every check that fails exits non-zero.
-- No collection while the engine runs: objects the bindings hand out share their owners with
-- the audio thread, and releasing them from here at a random moment has crashed this tool.
collectgarbage("stop")

local work = assert(os.getenv("HOLLOWAVE_WORK"))
local format = assert(os.getenv("HOLLOWAVE_FORMAT"))
local settings = assert(os.getenv("HOLLOWAVE_SETTINGS"))
local S = dofile(assert(os.getenv("HOLLOWAVE_SCRIPTS")) .. "/hollowave_session.lua")
local fail = S.fail
local rate = 48000

AudioEngine:set_backend("None (Dummy)", "", "")
if not create_session(work .. "/session", "hollowave", rate) then fail("no session") end
-- The export handle, made once and held for the whole run.
local export = Session:simple_export()

local tracks = Session:new_audio_track(2, 2, nil, 2, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local main = tracks:front()
local key = tracks:back()
local _, frames = S.addPlayer(main, work .. "/main.f32")
S.addPlayer(key, work .. "/key.f32")

S.requireListed(format)
local insert = S.addPlugin(main, format, 1)
local plugin = insert:to_insert():plugin(0)

-- Parameters as Ardour lists them: the plug-in's 23 by name, read-only ones as outputs.
local byLabel, inputs, outputs = S.parameters(plugin)
print(string.format("parameters: %d inputs, %d outputs", inputs, outputs))
if inputs ~= 19 or outputs ~= 4 then fail("parameter list") end
if byLabel["Reduccion"] == nil or plugin:parameter_is_input(byLabel["Reduccion"].port) then fail("reduction meter") end
S.applySettings(insert, byLabel, settings)

-- Sidechain: the insert gets a sidechain input, the key track feeds it port by port and no
-- longer reaches the master bus.
local sidechain = S.addSidechain(main, insert)
local pi = insert:to_plugininsert()
print(string.format("sidechain ports %d, plug-in inputs %d, outputs %d", sidechain:n_ports():n_audio(),
  pi:natural_input_streams():n_audio(), pi:natural_output_streams():n_audio()))
if sidechain:n_ports():n_audio() ~= 2 or pi:natural_input_streams():n_audio() ~= 4 then fail("sidechain pins") end
key:output():disconnect_all(nil)
S.feed(key, sidechain)

-- Nothing between the plug-in and the file may change a sample.
S.makeTransparent(main)
S.makeTransparent(Session:master_out())

-- The transport stands still, but Ardour keeps running the plug-in on the players' silence:
-- its smoothed controls settle on the new settings before the export starts, as the reference
-- run's do over the silence in front of its material.
ARDOUR.LuaAPI.usleep(1500000)

S.exportMaster(export, work, "hollowave-export", frames)
S.mark(work, "exported")
-- Closing sessions may crash in this tool; everything is written already.
os.exit(0)
