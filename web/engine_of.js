// The engine of nuvir.html, started in Node: the script of its element "engine", which the
// page hands to its worker.
'use strict';
module.exports = function engineOf(html, settings = {}) {
  const found = /<script type="text\/plain" id="engine">([\s\S]*?)<\/script>/.exec(html);
  if (!found) throw new Error('nuvir.html holds no engine');
  const make = new Function('require', '__dirname', 'module', 'exports', 'process',
                            found[1] + '\nreturn NuvirEngine;');
  return make(require, __dirname, undefined, undefined, process)(settings);
};
