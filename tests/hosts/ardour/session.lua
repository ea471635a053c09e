-- A headless Ardour session: a stereo track plays the main material into the plug-in, a second
-- track feeds its sidechain, and the master bus is exported as 32-bit float WAV. Paths and
-- settings come from the environment (session.sh). Every check that fails exits non-zero.
-- No collection while the engine runs: objects the bindings hand out share their owners with
-- the audio thread, and releasing them from here at a random moment has crashed this tool.
collectgarbage("stop")

local work = assert(os.getenv("HOLLOWAVE_WORK"))
local format = assert(os.getenv("HOLLOWAVE_FORMAT"))
local pluginType = assert(({ VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 })[format], format)
local settings = assert(os.getenv("HOLLOWAVE_SETTINGS"))
local rate = 48000

local function fail(message)
  print("FAIL: " .. message)
  os.exit(1)
end

-- Raw interleaved stereo floats, as the fixture wrote them.
local function readFrames(path)
  local file = assert(io.open(path, "rb"))
  local bytes = file:read("a")
  file:close()
  local values = {}
  for i = 1, #bytes // 4 do
    values[i] = string.unpack("<f", bytes, 4 * (i - 1) + 1)
  end
  return values, #bytes // 8
end

-- The player plays a track's material by transport position from its shared memory, filled
-- before it joins the route.
local function addPlayer(route, path)
  local values, frames = readFrames(path)
  local player = ARDOUR.LuaAPI.new_luaproc(Session, "Hollowave Test Player")
  if player:isnil() then fail("player script not found") end
  local shm = player:to_insert():plugin(0):to_luaproc():shmem()
  shm:allocate(1 + 2 * frames)
  shm:atomic_set_int(0, frames)
  shm:to_float(1):set_table(values, 2 * frames)
  route:add_processor_by_index(player, 0, nil, true)
  return player, frames
end

AudioEngine:set_backend("None (Dummy)", "", "")
if not create_session(work .. "/session", "hollowave", rate) then fail("no session") end
-- The export handle, made once and held for the whole run.
local export = Session:simple_export()

local tracks = Session:new_audio_track(2, 2, nil, 2, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local main = tracks:front()
local key = tracks:back()
local _, frames = addPlayer(main, work .. "/main.f32")
addPlayer(key, work .. "/key.f32")

local found = false
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.type == pluginType and p.name == "Morvane Hollowave" then found = true end
end
if not found then fail("Ardour's plug-in list has no " .. format .. " Morvane Hollowave") end

local insert = ARDOUR.LuaAPI.new_plugin(Session, "Morvane Hollowave", pluginType, "")
if insert:isnil() then fail("plug-in not created") end
main:add_processor_by_index(insert, 1, nil, true)
local plugin = insert:to_insert():plugin(0)

-- Parameters as Ardour lists them: the plug-in's 23 by name, read-only ones as outputs.
local byName, inputs, outputs = {}, 0, 0
local symbols = { frequency = "Frecuencia", width = "Anchura", threshold = "Umbral", ratio = "Ratio",
  depth = "Reduccion maxima", attack = "Ataque", hold = "Mantener", release = "Recuperacion",
  key_frequency = "Detector frecuencia", key_width = "Detector anchura", source = "Fuente",
  key_filter = "Filtrar detector", mode = "Alcance", monitor = "Escucha", mix = "Original / efecto",
  output = "Salida", bypass = "Bypass", key_gain = "Ganancia detector", link = "Vincular detector" }
-- LV2 numbers its audio ports among the parameters: they are left out of the list, and the
-- setter counts controls only (for VST3 both numberings are the same).
local controlNumber = 0
for j = 0, plugin:parameter_count() - 1 do
  if not plugin:parameter_is_audio(j) then
    local label = plugin:parameter_label(j)
    if label ~= "hidden" then
      byName[label] = { port = j, control = controlNumber }
      if plugin:parameter_is_input(j) then inputs = inputs + 1 else outputs = outputs + 1 end
    end
    controlNumber = controlNumber + 1
  end
end
print(string.format("parameters: %d inputs, %d outputs", inputs, outputs))
if inputs ~= 19 or outputs ~= 4 then fail("parameter list") end
if byName["Reduccion"] == nil or plugin:parameter_is_input(byName["Reduccion"].port) then fail("reduction meter") end

for setting in settings:gmatch("%S+") do
  local symbol, value = setting:match("([%w_]+)=(%S+)")
  local parameter = byName[symbols[symbol] or ""]
  if parameter == nil then fail("no parameter for " .. setting) end
  if not ARDOUR.LuaAPI.set_plugin_insert_param(insert:to_plugininsert(), parameter.control, tonumber(value)) then
    fail("could not set " .. setting)
  end
end

-- Sidechain: the insert gets a sidechain input, the key track feeds it port by port and no
-- longer reaches the master bus.
if not main:add_sidechain(insert) then fail("no sidechain") end
local pi = insert:to_plugininsert()
local sidechain = pi:sidechain_input()
print(string.format("sidechain ports %d, plug-in inputs %d, outputs %d", sidechain:n_ports():n_audio(),
  pi:natural_input_streams():n_audio(), pi:natural_output_streams():n_audio()))
if sidechain:n_ports():n_audio() ~= 2 or pi:natural_input_streams():n_audio() ~= 4 then fail("sidechain pins") end
key:output():disconnect_all(nil)
for c = 0, 1 do
  if key:output():audio(c):connect(sidechain:audio(c):name()) ~= 0 then fail("sidechain connection") end
end

-- Nothing between the plug-in and the file may change a sample: unity faders (the default),
-- bypassed panners on the track and the master, and the master cut from the dummy hardware,
-- whose simulated latency would shift the export.
for _, route in ipairs({ main, Session:master_out() }) do
  if not route:panner_shell():isnil() then route:panner_shell():set_bypassed(true) end
  route:gain_control():set_value(1.0, PBD.GroupControlDisposition.NoGroup)
end
Session:master_out():output():disconnect_all(nil)

-- The transport stands still, but Ardour keeps running the plug-in on the players' silence:
-- its smoothed controls settle on the new settings before the export starts, as the reference
-- run's do over the silence in front of its material.
ARDOUR.LuaAPI.usleep(1500000)

export:set_name("hollowave-export")
export:set_folder(work .. "/export")
export:set_range(0, frames)
if not export:set_preset("0b7a2f53-96c4-4d1e-8a3f-5c2e9d7b1f64") then fail("export preset") end
if not export:run_export() then fail("export") end
local marker = assert(io.open(work .. "/exported", "w"))
marker:write("exported\n")
marker:close()
print("exported")
-- Closing sessions may crash in this tool; everything is written already.
os.exit(0)
