#!/usr/bin/env node
// Starts a fresh live peer for each TCP connection on a loopback port and joins the connection to
// the peer's stdin and stdout, for tests that cannot start node themselves (the Windows tests run
// under wine). The first line a client sends holds the peer's options, {"port": N, "args": [flags]}; the rest
// passes through as is. The peer ends when its connection closes, as it does when its stdin ends.
'use strict';

const net = require('net');
const path = require('path');
const { spawn } = require('child_process');

const args = process.argv.slice(2);
const at = args.indexOf('--port');
const wantedPort = at >= 0 && at + 1 < args.length ? Number(args[at + 1]) : 0;
const peerScript = path.join(__dirname, 'live_peer.js');
const peers = new Set();

function startPeer(connection, options) {
  const port = Number.isInteger(options.port) && options.port >= 0 && options.port < 65536 ? options.port : 0;
  // Only the peer's own flags pass, never a script path or another program's argument.
  const extra = Array.isArray(options.args) ? options.args.filter((a) => typeof a === 'string' && /^--[a-z-]+$/.test(a)) : [];
  const peer = spawn(process.execPath, [peerScript, '--port', String(port), ...extra], { stdio: ['pipe', 'pipe', 'inherit'] });
  peers.add(peer);
  peer.stdout.pipe(connection);
  connection.pipe(peer.stdin);
  connection.on('error', () => peer.stdin.end());
  peer.stdin.on('error', () => {});
  peer.on('error', () => connection.destroy());
  peer.on('exit', () => {
    peers.delete(peer);
    connection.end();
  });
}

const server = net.createServer((connection) => {
  let head = Buffer.alloc(0);
  const onData = (chunk) => {
    head = Buffer.concat([head, chunk]);
    const end = head.indexOf('\n');
    if (end < 0) {
      if (head.length > 4096) connection.destroy();
      return;
    }
    connection.removeListener('data', onData);
    connection.pause();
    let options = {};
    try { options = JSON.parse(head.subarray(0, end).toString('utf8')); } catch (e) { options = {}; }
    const rest = head.subarray(end + 1);
    if (rest.length) connection.unshift(rest);
    startPeer(connection, options && typeof options === 'object' ? options : {});
  };
  connection.on('data', onData);
  connection.on('error', () => {});
});

server.listen(wantedPort, '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ type: 'listening', port: server.address().port }) + '\n');
});

// The driver ends the relay by closing its stdin; no peer outlives it.
process.stdin.on('data', () => {});
process.stdin.on('end', () => {
  for (const peer of peers) peer.kill();
  server.close();
  process.exit(0);
});
