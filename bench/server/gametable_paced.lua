-- wrk script: the polls of gametable_poll.lua at the app's pace, each connection one poll per
-- interval on average (the app polls once a second), so that latency is measured on a server
-- that is not saturated. The pauses vary by half the interval either way: phones are not in
-- step. Arguments after "--": as gametable_poll.lua, then the interval in milliseconds.
local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
dofile(here .. "gametable_poll.lua")

local poll_init = init
local interval = 1000

function init(args)
  interval = tonumber(args[3]) or interval
  poll_init(args)
end

function delay()
  local half = math.floor(interval / 2)
  return math.random(interval - half, interval + half)
end
