// A WebSocket server on the npm "ws" package, for the interop test. Prints
// "listening PORT" once it listens, then one line per event:
//   "open", "recv binary|text HEX", "closed CODE REASON".
// Messages: "push" -> three binary messages "p1" "p2" "p3"; "close-from-server" ->
// closes with 4000 "node says bye"; anything else is echoed back as binary.
const { WebSocketServer } = require('ws');

const wss = new WebSocketServer({ host: '127.0.0.1', port: 0 });
const say = (line) => process.stdout.write(line + '\n');

wss.on('listening', () => say('listening ' + wss.address().port));
wss.on('connection', (ws) => {
  say('open');
  ws.on('message', (data, isBinary) => {
    const bytes = Buffer.from(data);
    say('recv ' + (isBinary ? 'binary' : 'text') + ' ' + bytes.toString('hex'));
    const text = bytes.toString('latin1');
    if (text === 'push') {
      for (const p of ['p1', 'p2', 'p3']) ws.send(Buffer.from(p), { binary: true });
    } else if (text === 'close-from-server') {
      ws.close(4000, 'node says bye');
    } else {
      ws.send(bytes, { binary: true });
    }
  });
  ws.on('close', (code, reason) => say('closed ' + code + ' ' + reason.toString()));
});
process.on('SIGTERM', () => process.exit(0));
