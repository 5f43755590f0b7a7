-- wrk script: e-mail logins as fast as the server answers, each for an address that has no
-- account (the server hashes anyway, so that an unknown address answers as slowly as a wrong
-- password). Argument after "--": the client secret.
--   wrk -c 64 -d 15s -s login_flood.lua http://127.0.0.1:PORT -- SECRET

local secret
local counter = 0

function init(args)
  secret = args[1]
end

function request()
  counter = counter + 1
  local body = "secret_code=" .. secret .. "&login=flood" .. counter .. "%40mail.ru" ..
               "&password=password1&regtoken="
  return wrk.format("POST", "/multiv3/multilogin/login.php?timestamp=638712345678901234",
                    { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  io.write(string.format("logins answered/s: %.0f (refused ones included: status errors %d)\n",
                         summary.requests / seconds, summary.errors.status))
end
