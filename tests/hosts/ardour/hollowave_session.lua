-- What the headless Ardour sessions of these tests share: material played into tracks, the
-- plug-in's parameters set by name, sidechains, transparent routing and the float export.
-- Loaded with dofile by each session script, which sets `work`, `format` and `settings` first.
local S = {}

function S.fail(message)
  print("FAIL: " .. message)
  os.exit(1)
end
local fail = S.fail

S.pluginTypes = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 }

-- Raw interleaved stereo floats, as the fixture wrote them.
function S.readFrames(path)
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
function S.addPlayer(route, path)
  local values, frames = S.readFrames(path)
  local player = ARDOUR.LuaAPI.new_luaproc(Session, "Hollowave Test Player")
  if player:isnil() then fail("player script not found") end
  local shm = player:to_insert():plugin(0):to_luaproc():shmem()
  shm:allocate(1 + 2 * frames)
  shm:atomic_set_int(0, frames)
  shm:to_float(1):set_table(values, 2 * frames)
  route:add_processor_by_index(player, 0, nil, true)
  return player, frames
end

function S.requireListed(format)
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == S.pluginTypes[format] and p.name == "Morvane Hollowave" then return end
  end
  fail("Ardour's plug-in list has no " .. format .. " Morvane Hollowave")
end

-- A new insert of the plug-in at `index` on the route.
function S.addPlugin(route, format, index)
  local insert = ARDOUR.LuaAPI.new_plugin(Session, "Morvane Hollowave", S.pluginTypes[format], "")
  if insert:isnil() then fail("plug-in not created") end
  route:add_processor_by_index(insert, index, nil, true)
  return insert
end

local kLabels = { frequency = "Frecuencia", width = "Anchura", threshold = "Umbral", ratio = "Ratio",
  depth = "Reduccion maxima", attack = "Ataque", hold = "Mantener", release = "Recuperacion",
  key_frequency = "Detector frecuencia", key_width = "Detector anchura", source = "Fuente",
  key_filter = "Filtrar detector", mode = "Alcance", monitor = "Escucha", mix = "Original / efecto",
  output = "Salida", bypass = "Bypass", key_gain = "Ganancia detector", link = "Vincular detector" }

-- Parameters as Ardour lists them, by label: the port number and the control number the setter
-- takes. LV2 numbers its audio ports among the parameters: they are left out, and the setter
-- counts controls only (for VST3 both numberings are the same).
function S.parameters(plugin)
  local byLabel, inputs, outputs, controlNumber = {}, 0, 0, 0
  for j = 0, plugin:parameter_count() - 1 do
    if not plugin:parameter_is_audio(j) then
      local label = plugin:parameter_label(j)
      if label ~= "hidden" then
        byLabel[label] = { port = j, control = controlNumber }
        if plugin:parameter_is_input(j) then inputs = inputs + 1 else outputs = outputs + 1 end
      end
      controlNumber = controlNumber + 1
    end
  end
  return byLabel, inputs, outputs
end

-- Settings as "symbol=value" words, in the plug-in's plain units.
function S.applySettings(insert, byLabel, settings)
  for setting in settings:gmatch("%S+") do
    local symbol, value = setting:match("([%w_]+)=(%S+)")
    local parameter = byLabel[kLabels[symbol] or ""]
    if parameter == nil then fail("no parameter for " .. setting) end
    if not ARDOUR.LuaAPI.set_plugin_insert_param(insert:to_plugininsert(), parameter.control, tonumber(value)) then
      fail("could not set " .. setting)
    end
  end
end

-- The insert gets a sidechain input; the key track feeds it port by port (a send's panner is
-- mis-bound in this Ardour). The caller cuts the key track from the master.
function S.addSidechain(route, insert)
  if not route:add_sidechain(insert) then fail("no sidechain") end
  return insert:to_plugininsert():sidechain_input()
end

function S.feed(key, sidechain)
  for c = 0, 1 do
    if key:output():audio(c):connect(sidechain:audio(c):name()) ~= 0 then fail("sidechain connection") end
  end
end

-- Unity fader (the default) and a bypassed panner: the route passes its samples untouched.
function S.makeTransparent(route)
  if not route:panner_shell():isnil() then route:panner_shell():set_bypassed(true) end
  route:gain_control():set_value(1.0, PBD.GroupControlDisposition.NoGroup)
end

-- Exports the master's outputs from the session start as 32-bit float WAV, work/export/NAME.wav.
-- The master is cut from the dummy hardware, whose simulated latency would shift the export.
function S.exportMaster(export, work, name, frames)
  Session:master_out():output():disconnect_all(nil)
  export:set_name(name)
  export:set_folder(work .. "/export")
  export:set_range(0, frames)
  if not export:set_preset("0b7a2f53-96c4-4d1e-8a3f-5c2e9d7b1f64") then fail("export preset") end
  if not export:run_export() then fail("export") end
end

-- The file the shell script looks for: everything before it is done.
function S.mark(work, name)
  local marker = assert(io.open(work .. "/" .. name, "w"))
  marker:write(name .. "\n")
  marker:close()
  print(name)
end

return S
