-- A headless Ardour session with many stereo tracks, each with the plug-in keyed by one kick
-- track: the kick's outputs feed every insert's sidechain and it stays off the master, where
-- every other track is mixed and exported once (work/export/mix.wav). One export per track
-- is out of reach in Ardour 7.3's Lua tool: a second export in the same run, or one of a
-- master widened to 8 or 64 channels, corrupted its heap.
--   HOLLOWAVE_STAGE=build   makes the session and saves it, then exports when HOLLOWAVE_EXPORT=1
--   HOLLOWAVE_STAGE=load    opens the saved session, counts its plug-ins and leaves
-- A saved session does not keep the players' shared memory (Ardour 7.3 saves a Lua processor's
-- script, not its memory), so the export is made from the session as built; sessions made to be
-- loaded again have no players (HOLLOWAVE_PLAYERS=0).
-- Paths, the track count and settings come from the environment (big-session.sh).
collectgarbage("stop") -- see session.lua: no collection while the engine runs
io.stdout:setvbuf("line") -- what was printed survives a crash

local work = assert(os.getenv("HOLLOWAVE_WORK"))
local format = assert(os.getenv("HOLLOWAVE_FORMAT"))
local scripts = assert(os.getenv("HOLLOWAVE_SCRIPTS"))
local settings = os.getenv("HOLLOWAVE_SETTINGS") or ""
local trackCount = tonumber(assert(os.getenv("HOLLOWAVE_TRACKS")))
local stage = os.getenv("HOLLOWAVE_STAGE") or "build"
local withPlayers = os.getenv("HOLLOWAVE_PLAYERS") ~= "0"
local withPlugins = os.getenv("HOLLOWAVE_PLUGINS") ~= "0"
local S = dofile(scripts .. "/hollowave_session.lua")
local rate = 48000

local function trackName(n) return string.format("H%02d", n) end

local function build()
  if not create_session(work .. "/session", "hollowave", rate) then S.fail("no session") end
  if withPlugins then S.requireListed(format) end
  S.makeTransparent(Session:master_out())
  local masterIn = Session:master_out():input()
  local kicks = Session:new_audio_track(2, 2, nil, 1, "Kick", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local kick = kicks:front()
  local frames = 0
  if withPlayers then _, frames = S.addPlayer(kick, work .. "/key.f32") end
  local tracks, byLabel = {}, nil
  for n = 1, trackCount do
    local list = Session:new_audio_track(2, 2, nil, 1, trackName(n), ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    local track = list:front()
    tracks[n] = { list = list, route = track }
    if withPlayers then S.addPlayer(track, string.format("%s/track%02d.f32", work, n)) end
    if withPlugins then
      local insert = S.addPlugin(track, format, withPlayers and 1 or 0)
      byLabel = byLabel or S.parameters(insert:to_insert():plugin(0))
      S.applySettings(insert, byLabel, settings)
      tracks[n].sidechain = S.addSidechain(track, insert)
      tracks[n].insert = insert
    end
    S.makeTransparent(track)
    track:output():disconnect_all(nil)
    for c = 0, 1 do
      if track:output():audio(c):connect(masterIn:audio(c):name()) ~= 0 then S.fail("master connection") end
    end
  end
  -- Ardour connects new tracks to the master from a thread of its own, maybe after they were cut
  -- from it here: the kick is cut once that is done, and then feeds every sidechain.
  ARDOUR.LuaAPI.usleep(500000)
  kick:output():disconnect_all(nil)
  for c = 0, 1 do
    if kick:output():audio(c):connected_to(masterIn:audio(c):name()) then S.fail("kick on the master") end
  end
  for n = 1, withPlugins and trackCount or 0 do S.feed(kick, tracks[n].sidechain) end
  print(string.format("tracks %d, master channels %d", trackCount, Session:master_out():output():n_ports():n_audio()))
  if Session:save_state("", false, false, false, false, false) ~= 0 then S.fail("save") end
  S.mark(work, "saved")
  if os.getenv("HOLLOWAVE_EXPORT") ~= "1" then return end
  -- Smoothed controls settle on the settings over the players' silence, as the reference
  -- runs' do over the silence in front of their material.
  ARDOUR.LuaAPI.usleep(1500000)
  S.exportMaster(Session:simple_export(), work, "mix", frames)
  S.mark(work, "exported")
end

local function load()
  if not load_session(work .. "/session", "hollowave") then S.fail("no session loaded") end
  local routes = Session:get_routes()
  local plugins = 0
  for route in routes:iter() do
    local i = 0
    while not route:nth_plugin(i):isnil() do
      if route:nth_plugin(i):display_name() == "Morvane Hollowave" then plugins = plugins + 1 end
      i = i + 1
    end
  end
  print(string.format("loaded: routes %d, plug-ins %d", routes:size(), plugins))
  if plugins ~= (withPlugins and trackCount or 0) then S.fail("plug-ins missing after loading") end
  S.mark(work, "loaded")
end

AudioEngine:set_backend("None (Dummy)", "", "")
if stage == "build" then build() else load() end
os.exit(0)
