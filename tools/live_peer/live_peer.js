#!/usr/bin/env node
// A stand-in for the backend's live-session side: the live-session REST routes and a socket.io
// server on one loopback port. Tests drive it over stdin with one JSON command a line and read
// what it saw from stdout, one JSON object a line. With --proxy every other route goes to the
// local backend; with --simulate pupils join each session, answer and hand in; each --session
// names a content whose session waits for the teacher's start from the beginning.
'use strict';

const http = require('http');
const path = require('path');
const readline = require('readline');
const { Server } = require(path.join(__dirname, '..', 'npm', 'node_modules', 'socket.io'));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const wantedPort = Number(option('--port', '0'));
const proxy = option('--proxy', '');
const simulate = args.includes('--simulate');
const waiting = args.flatMap((a, i) => (a === '--session' && i + 1 < args.length ? [args[i + 1]] : []));

const say = (object) => process.stdout.write(JSON.stringify(object) + '\n');

let port = wantedPort;
let heartbeat = { pingInterval: 25000, pingTimeout: 20000 };
let nextSession = 1;
const sessions = new Map();  // session id -> { id, contentId, mode, status, participants: Map }
const byContent = new Map(); // content id -> session id
const replies = new Map();   // "METHOD path" -> { status, body } set by the test
let httpServer = null;
let io = null;

function sessionReference(session) {
  return { id: session.id, status: session.status };
}

function counts(session) {
  const c = { ready: 0, active: 0, submitted: 0, joined: session.participants.size };
  for (const p of session.participants.values()) {
    if (p.status === 'ready') c.ready += 1;
    else if (p.status === 'submitted') c.submitted += 1;
    else if (p.status === 'active' || p.status === 'rejoined') c.active += 1;
  }
  return c;
}

function leaderboard(session) {
  return [...session.participants.values()]
    .filter((p) => p.totalAnswered > 0)
    .sort((a, b) => b.totalScore - a.totalScore || a.totalTimeSeconds - b.totalTimeSeconds);
}

function monitorData(session) {
  return { participants: [...session.participants.values()].map(record), counts: counts(session), session: { status: session.status } };
}

function send(res, status, body) {
  const text = body === undefined ? '' : typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(text);
}

function createSession(contentId, mode) {
  const session = { id: `ls_${nextSession++}`, contentId, mode, status: 'waiting', participants: new Map() };
  sessions.set(session.id, session);
  byContent.set(contentId, session.id);
  if (simulate) startPupils(session);
  return session;
}

function route(req, res, body) {
  const url = new URL(req.url, 'http://peer');
  const key = `${req.method} ${url.pathname}`;
  if (replies.has(key)) {
    const reply = replies.get(key);
    return send(res, reply.status, reply.body);
  }
  const parts = url.pathname.split('/').filter(Boolean).map(decodeURIComponent);
  if (parts[0] !== 'live-session') return false;
  // A content's stored results belong to the local backend's sample data.
  if (req.method === 'GET' && parts[1] === 'content' && parts[3] === 'results' && proxy) return false;
  if (req.method === 'GET' && parts[1] === 'content' && parts.length === 3) {
    const id = byContent.get(parts[2]);
    if (!id) return send(res, 404, { message: 'Live session not found' });
    return send(res, 200, sessionReference(sessions.get(id)));
  }
  if (req.method === 'POST' && parts.length === 1) {
    let input = {};
    try { input = JSON.parse(body || '{}'); } catch (e) { return send(res, 400, { message: 'bad json' }); }
    return send(res, 201, sessionReference(createSession(String(input.contentId), String(input.mode))));
  }
  const session = sessions.get(parts[1]);
  if (!session) return send(res, 404, { message: 'Live session not found' });
  const room = io.to(session.id);
  if (req.method === 'GET' && parts[2] === 'monitor') return send(res, 200, monitorData(session));
  if (req.method === 'POST' && parts[2] === 'start') {
    session.status = 'active';
    room.emit('test_started', { sessionId: session.id });
    return send(res, 200, { status: 'active' });
  }
  if (req.method === 'POST' && parts[2] === 'end') {
    session.status = 'ended';
    room.emit('session_ended', { sessionId: session.id });
    return send(res, 200, { status: 'ended' });
  }
  if (req.method === 'GET' && parts[2] === 'student' && parts[4] === 'detail') {
    const p = session.participants.get(parts[3]);
    if (!p) return send(res, 404, { message: 'Student not found' });
    return send(res, 200, { participant: p, answers: p.answers || [] });
  }
  return send(res, 404, { message: 'Not found' });
}

function forward(req, res, body) {
  const target = new URL(req.url, proxy);
  const out = http.request(target, { method: req.method, headers: req.headers }, (answer) => {
    res.writeHead(answer.statusCode, answer.headers);
    answer.pipe(res);
  });
  // A client gone before its reply ended (a start stopped at its first frame) leaves the reply
  // unread: the backend's thread would block on it until its write timed out, and with enough
  // such replies every later request waited for a free thread.
  res.on('close', () => {
    if (!res.writableFinished) out.destroy();
  });
  out.on('error', () => {
    if (res.headersSent) res.destroy();
    else send(res, 502, { message: 'local backend unreachable' });
  });
  out.end(body);
}

function onRequest(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    say({ type: 'http', method: req.method, path: req.url, authorization: req.headers.authorization || null, body });
    if (route(req, res, body) === false) {
      if (proxy) forward(req, res, body);
      else send(res, 404, { message: 'Not found' });
    }
  });
}

function listen(done) {
  httpServer = http.createServer(onRequest);
  io = new Server(httpServer, { transports: ['websocket'], serveClient: false, ...heartbeat });
  io.on('connection', (socket) => {
    const h = socket.handshake;
    say({ type: 'connection', id: socket.id, url: h.url, query: h.query, auth: h.auth,
      origin: h.headers.origin || null, protocol: h.headers['sec-websocket-protocol'] || null,
      cookie: h.headers.cookie || null, transport: socket.conn.transport.name });
    socket.on('join_monitor', (payload, ack) => {
      say({ type: 'join', id: socket.id, payload, ack: typeof ack === 'function' });
      if (payload && typeof payload.sessionId === 'string') {
        socket.join(payload.sessionId);
        const session = sessions.get(payload.sessionId);
        if (session && simulate) socket.emit('snapshot', { ...monitorData(session), leaderboard: leaderboard(session).map(record), status: session.status });
      }
    });
    socket.conn.on('packet', (packet) => { if (packet.type === 'pong') say({ type: 'pong', id: socket.id }); });
    socket.on('disconnect', (reason) => say({ type: 'disconnect', id: socket.id, reason }));
  });
  httpServer.listen(port, '127.0.0.1', () => {
    port = httpServer.address().port;
    for (const contentId of waiting) createSession(contentId, 'triggered');
    say({ type: 'listening', port });
    if (done) done();
  });
}

function stop(done) {
  if (!io) return done();
  for (const socket of io.of('/').sockets.values()) socket.conn.close();
  const server = httpServer;
  io.close(() => done());
  io = null;
  httpServer = null;
  server.closeAllConnections && server.closeAllConnections();
}

function sockets() {
  return io ? [...io.of('/').sockets.values()] : [];
}

const commands = {
  emit: (c, done) => {
    const target = c.room ? io.to(c.room) : io;
    if (c.raw !== undefined) {
      for (const s of sockets()) s.conn.write(c.raw);
    } else if (c.binary) {
      target.emit(c.event, Buffer.from('attachment one'), Buffer.from('attachment two'));
    } else {
      target.emit(c.event, c.payload);
    }
    done();
  },
  // Several events in one turn, as a class answering at once reaches the monitor.
  emits: (c, done) => {
    const target = c.room ? io.to(c.room) : io;
    for (const e of c.events || []) target.emit(e.event, e.payload);
    done();
  },
  drop: (c, done) => { for (const s of sockets()) s.conn.close(); done(); },
  kick: (c, done) => { for (const s of sockets()) s.disconnect(true); done(); },
  restart: (c, done) => stop(() => setTimeout(() => listen(done), c.pauseMs || 0)),
  stop: (c, done) => stop(done),
  // Holds the simulated pupils still (pictures), or lets them go on.
  pause: (c, done) => { pupilsPaused = c.on !== false; done(); },
  start: (c, done) => listen(done),
  heartbeat: (c, done) => {
    heartbeat = { pingInterval: c.interval, pingTimeout: c.timeout };
    if (io) Object.assign(io.engine.opts, heartbeat);
    done();
  },
  reply: (c, done) => { replies.set(`${c.method} ${c.path}`, { status: c.status, body: c.body }); done(); },
  clearReplies: (c, done) => { replies.clear(); done(); },
  session: (c, done) => {
    const session = createSession(c.contentId, c.mode || 'open');
    if (c.status) session.status = c.status;
    for (const p of c.participants || []) session.participants.set(p.studentId, p);
    done({ session: sessionReference(session) });
  },
  count: (c, done) => done({ sockets: sockets().length }),
};

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  let c;
  try { c = JSON.parse(line); } catch (e) { return say({ type: 'error', message: 'bad command' }); }
  const run = commands[c.cmd];
  if (!run) return say({ type: 'error', message: `unknown command ${c.cmd}` });
  run(c, (extra) => say({ type: 'ok', seq: c.seq, ...(extra || {}) }));
}).on('close', () => process.exit(0));

// Pupils for trying the monitor by hand: a dozen join one by one and declare ready; once the test
// runs they answer, now and then lose the connection or leave the app and come back, and hand in
// after eight questions. With --fast everything happens ten times sooner (tests, pictures);
// --pupils N and --questions N give a bigger class and a longer test (the hold benchmark's).
const fast = args.includes('--fast');
let pupilsPaused = false;
const pace = (ms) => (fast ? Math.max(10, Math.round(ms / 10)) : ms);
const names = ['Aziza Karimova', 'Bekzod Aliyev', 'Dilnoza Rahimova', 'Jasur Tursunov', 'Malika Yusupova',
  'Otabek Nazarov', 'Sevara Qodirova', 'Sardor Ergashev', 'Nilufar Ismoilova', 'Ulugbek Sobirov',
  'Kamola Hasanova', 'Javohir Mirzayev'];
const pupilCount = Math.max(1, Number(option('--pupils', String(names.length))) || names.length);
const questions = Math.max(1, Number(option('--questions', '8')) || 8);
// A class of any size joins within about a minute; a dozen keep their pace.
const joinGap = Math.min(700, Math.round(60000 / pupilCount));
const pupilName = (i) => (i < names.length ? names[i] : `${names[i % names.length]} ${Math.floor(i / names.length) + 1}`);
// The records the events carry are a pupil's figures; the answers come with the detail only.
const record = (p) => { const { answers, ...rest } = p; return rest; };
// TOVREL_PEER_MARKUP goes before every name and answer, so a test sees outside text that looks
// like markup.
const markup = process.env.TOVREL_PEER_MARKUP || '';
function startPupils(session) {
  const room = () => (io ? io.to(session.id) : null);
  const overview = () => { const r = room(); if (r) r.emit('overview_updated', counts(session)); };
  Array.from({ length: pupilCount }, (_, i) => pupilName(i)).forEach((name, i) => {
    setTimeout(() => {
      if (session.status === 'ended') return;
      const p = { studentId: `pupil_${i + 1}`, studentName: markup + name, status: 'ready', currentQuestion: 0,
        totalAnswered: 0, correctAnswers: 0, wrongAnswers: 0, scorePercent: 0, totalScore: 0,
        totalTimeSeconds: 0, readyAt: new Date().toISOString(), answers: [] };
      if (session.status === 'active') p.status = 'active';
      session.participants.set(p.studentId, p);
      const r = room();
      if (r) r.emit(p.status === 'ready' ? 'student_ready' : 'student_status_changed', record(p));
      overview();
    }, pace(joinGap) * (i + 1));
  });
  const timer = setInterval(() => {
    if (session.status === 'ended') return clearInterval(timer);
    if (pupilsPaused) return;
    if (session.status !== 'active' && session.mode === 'triggered') return;
    let board = false;
    for (const p of session.participants.values()) {
      const r = room();
      if (p.status === 'submitted') continue;
      if (p.status === 'ready') { p.status = 'active'; if (r) r.emit('student_status_changed', record(p)); continue; }
      if (p.status === 'disconnected' || p.status === 'left') {
        if (Math.random() < 0.5) { p.status = 'rejoined'; if (r) r.emit('student_status_changed', record(p)); }
        continue;
      }
      const roll = Math.random();
      if (roll < 0.05) { p.status = 'disconnected'; if (r) r.emit('student_status_changed', record(p)); continue; }
      if (roll < 0.08) { p.status = 'left'; if (r) r.emit('student_status_changed', record(p)); continue; }
      if (roll < 0.4) continue;
      const right = Math.random() < 0.7;
      const spent = 3 + Math.round(Math.random() * 200) / 10;
      const letters = ['A', 'B', 'C', 'D'];
      const correct = letters[p.totalAnswered % 4];
      const chosen = right ? correct : letters[(p.totalAnswered + 1 + Math.floor(Math.random() * 3)) % 4];
      p.answers.push({ questionIndex: p.totalAnswered, selectedAnswer: markup + chosen, correctAnswer: markup + correct, isCorrect: right, timeSpentSeconds: spent });
      p.totalAnswered += 1;
      p.currentQuestion = Math.min(p.totalAnswered, questions - 1);
      if (right) { p.correctAnswers += 1; p.totalScore += 1.5; } else p.wrongAnswers += 1;
      p.scorePercent = Math.round((100 * p.correctAnswers) / p.totalAnswered);
      p.totalTimeSeconds += Math.round(spent);
      if (p.totalAnswered >= questions) p.status = 'submitted';
      else if (p.status === 'rejoined' && Math.random() < 0.5) p.status = 'active';
      board = true;
      if (r) r.emit(p.status === 'submitted' ? 'student_finished' : 'answer_submitted', record(p));
    }
    if (board) {
      const ranked = leaderboard(session);
      ranked.forEach((p, i) => { p.rank = i + 1; });
      const r = room();
      if (r) r.emit('leaderboard_updated', ranked.map(record));
    }
    overview();
  }, pace(2000));
}

listen();
