ardour {
  ["type"] = "dsp",
  name = "Hollowave Test Player",
  category = "Utility",
  license = "MIT",
  author = "Morvane",
  description = [[Plays stereo samples from shared memory by transport position]]
}
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_run (ins, outs, n_samples)
  local shm = self:shmem ()
  local frames = shm:atomic_get_int (0)
  local data = shm:to_float (1):array ()
  local pos = Session:transport_sample ()
  local rolling = Session:transport_rolling ()
  for c = 1, 2 do
    local o = outs[c]:array ()
    for s = 1, n_samples do
      local i = pos + s - 1
      if rolling and i < frames then o[s] = data[1 + 2 * i + (c - 1)] else o[s] = 0 end
    end
  end
end
