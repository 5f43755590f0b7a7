-- wrk script: table polls (gametable.php) as the app sends them, one form per seated player,
-- taken in turn. Arguments after "--": the file of "game_id netindex regtoken" lines and the
-- client secret.
--   wrk -c 1000 -d 15s -s gametable_poll.lua http://127.0.0.1:PORT -- players.txt SECRET

local requests = {}
local next_request = 1
local threads = 0

function setup(thread)
  thread:set("thread_number", threads)
  threads = threads + 1
end

function init(args)
  local file = assert(io.open(args[1], "r"), "cannot read " .. tostring(args[1]))
  local path = "/multiv3/multigame/gametable.php?timestamp=638712345678901234"
  local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
  for line in file:lines() do
    local game, netindex, regtoken = line:match("^(%S+)%s+(%S+)%s+(%S+)$")
    if game then
      local body = "secret_code=" .. args[2] .. "&game_id=" .. game .. "&turnscount=1" ..
                   "&regtoken=" .. regtoken .. "&netindex=" .. netindex
      requests[#requests + 1] = wrk.format("POST", path, headers, body)
    end
  end
  file:close()
  assert(#requests > 0, "no players in " .. args[1])
  -- Threads start at different players so that they do not poll in step.
  next_request = (thread_number * 7919) % #requests + 1
end

function request()
  local r = requests[next_request]
  next_request = next_request % #requests + 1
  return r
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local e = summary.errors
  io.write(string.format("polls/s: %.0f\n", summary.requests / seconds))
  io.write(string.format("p50: %.2f ms  p90: %.2f ms  p99: %.2f ms  max: %.2f ms\n",
                         latency:percentile(50) / 1000, latency:percentile(90) / 1000,
                         latency:percentile(99) / 1000, latency.max / 1000))
  io.write(string.format("errors: connect %d, read %d, write %d, status %d, timeout %d\n",
                         e.connect, e.read, e.write, e.status, e.timeout))
end
