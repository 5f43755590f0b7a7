// The page's deployment settings, asked for as the page starts: deployment.json beside the page
// when the server has one, the host defaulting to the page's origin. Once the program's memory
// exists they are written where LoadDeploymentSettings looks for them (the working directory,
// as the browser has no executable's directory), before main() runs.
(function() {
  var settings = fetch('deployment.json', {cache: 'no-cache'})
                     .then(function(reply) { return reply.ok ? reply.json() : {}; })
                     .catch(function() { return {}; });
  Module['preRun'] = [].concat(Module['preRun'] || [], function() {
    addRunDependency('durak-deployment');
    settings.then(function(found) {
      if (typeof found != 'object' || found == null || Array.isArray(found)) found = {};
      if (!found.host) found.host = location.origin;
      FS.writeFile('deployment.json', JSON.stringify(found));
      removeRunDependency('durak-deployment');
    });
  });
})();
