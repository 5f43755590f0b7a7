// The page's AudioContext, made while the program is still downloading and compiling, when the
// page has nothing else to do: making one takes tens of milliseconds, which would otherwise
// come between the program's start and its first frame. SDL's audio takes over the context it
// finds in Module.SDL2. (The WebGL context is left to SDL: made this early it would wait for
// the browser's GPU process to come up.)
setTimeout(function() {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || (Module['SDL2'] && Module['SDL2'].audioContext)) return;
  var audio = new Context();
  Module['SDL2'] = Module['SDL2'] || {};
  Module['SDL2'].audioContext = audio;
  // Browsers start sound after a touch, a click or a key; SDL does this itself only for the
  // contexts it makes.
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(event) {
    document.addEventListener(event, function resume() {
      if (audio.state === 'suspended') audio.resume();
      if (audio.state !== 'suspended') document.removeEventListener(event, resume, true);
    }, true);
  });
}, 0);
