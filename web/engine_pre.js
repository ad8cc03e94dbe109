// Standard output of a command as a device that keeps what is written in chunks, joined once
// when taken: a file of the in-memory file system grows by an eighth at a time, copying all
// of itself each time, which doubled the time of a large estimate.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  let chunks = [];
  const device = FS.makedev(64, 0);
  FS.registerDevice(device, {
    read: function() { return 0; },
    write: function(stream, buffer, offset, length) {
      chunks.push(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice());
      return length;
    },
  });
  FS.mkdev('/dev/output', device);
  // What was written to /dev/output since it was last taken.
  Module['takeOutput'] = function() {
    const bytes = new Uint8Array(chunks.reduce(function(size, c) { return size + c.length; }, 0));
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    chunks = [];
    return bytes;
  };
});
