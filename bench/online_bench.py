#!/usr/bin/env python3
"""Online play under load: ROOMS beaches of 6 headless bot processes against one
fintide-server, all on loopback, bounded in processes and time.

  bench/online_bench.py --rooms 10 [--round 30] [--build build]

Prints server CPU, each client's CPU per frame, bytes per second per client each way (the
server's stats), and the delay from a score change on its owner to its appearance on every
other client's scoreboard (the bots' "score" trace events, wall clock)."""
import argparse, json, os, re, shutil, signal, socket, subprocess, sys, tempfile, time

ap = argparse.ArgumentParser()
ap.add_argument("--rooms", type=int, default=10)
ap.add_argument("--round", type=int, default=30, help="round length, seconds")
ap.add_argument("--build", default="build")
ap.add_argument("--keep", action="store_true", help="keep the traces and logs")
ap.add_argument("--stagger", type=float, default=0.05, help="seconds between bot starts")
a = ap.parse_args()
if not 1 <= a.rooms <= 100:
    sys.exit("--rooms must be 1 to 100")
clients = a.rooms * 6
work = tempfile.mkdtemp(prefix="online_bench_")

def settled_copy(name):
    """A copy of a built program, so that a rebuild while the bench runs does not pull it
    from under the bench; waits out a link in progress."""
    src = os.path.join(a.build, "src", name)
    for _ in range(120):
        before = os.stat(src).st_mtime_ns
        time.sleep(0.5)
        if os.access(src, os.X_OK) and os.stat(src).st_mtime_ns == before:
            dst = shutil.copy2(src, work)
            if os.access(dst, os.X_OK):
                return dst
    sys.exit(f"{src} is not a finished program")


game, server = settled_copy("fintide"), settled_copy("fintide-server")
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]; s.close()

load_before = os.getloadavg()[0]
srv_log = open(os.path.join(work, "server.log"), "w")
srv = subprocess.Popen([server, "--host", "127.0.0.1", "--port", str(port), "--threads", "1",
                        "--stats", "1", "--max-clients", str(clients + 16),
                        # every game runs on 127.0.0.1: no limit per address
                        "--max-per-address", "0", "--address-rate", "0", "--address-connects", "0"],
                       stdout=srv_log, stderr=srv_log)
time.sleep(0.3)
# Long enough to reach a beach (patience and waits up to ~12 s), play the round and return.
seconds = a.round + 25 + clients * a.stagger
dt = 0.02
# The lobby stops offering CREATE BEACH at 20 beaches; this bench wants more.
settings = os.path.join(work, "settings.toml")
with open(settings, "w") as f:
    f.write(f"[lobby]\nmax_rooms = {a.rooms}\n")
bots = []
for i in range(clients):
    trace = os.path.join(work, f"bot{i}.trace")
    p = subprocess.Popen([game, "--headless", "--bot", "--server", f"127.0.0.1:{port}",
                          "--bot-round", str(a.round), "--seconds", str(seconds), "--dt", str(dt),
                          "--seed", str(1000 + i), "--trace", trace, "--settings", settings,
                          "--data-dir", os.path.join(work, f"d{i}")]
                         # In sixes, as friends meet: one makes the beach, five join at random.
                         + (["--bot-host"] if i % 6 == 0 else []),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    bots.append((p, trace))
    time.sleep(a.stagger)
deadline = time.time() + seconds + 30
cpu = [None] * len(bots)
pending = set(range(len(bots)))
while pending and time.time() < deadline:
    for i in list(pending):
        pid, status, ru = os.wait4(bots[i][0].pid, os.WNOHANG)
        if pid:
            cpu[i] = ru; pending.discard(i)
    time.sleep(0.1)
for i in pending:
    bots[i][0].kill(); cpu[i] = os.wait4(bots[i][0].pid, 0)[2]
with open(f"/proc/{srv.pid}/stat") as f:
    st = f.read().rsplit(")", 1)[1].split()
srv_cpu = (int(st[11]) + int(st[12])) / os.sysconf("SC_CLK_TCK")
srv.send_signal(signal.SIGTERM); srv.wait(10); srv_log.close()

# Server bytes: per-second deltas of the cumulative counters over connected clients.
stats = []
for line in open(os.path.join(work, "server.log")):
    m = re.search(r"t=(\d+)s .*connections=(\d+) .*in=\d+msg/(\d+)B out=\d+msg/(\d+)B", line)
    if m:
        stats.append(tuple(int(x) for x in m.groups()))
rates_in, rates_out = [], []
for (t0, _, i0, o0), (t1, c1, i1, o1) in zip(stats, stats[1:]):
    if c1 >= clients * 0.9 and t1 > t0:
        rates_in.append((i1 - i0) / (t1 - t0) / c1); rates_out.append((o1 - o0) / (t1 - t0) / c1)

# Score delays: owner's change -> the same actor and kills on every other client of the room.
owned, seen, rooms = [], {}, {}
for i, (_, trace) in enumerate(bots):
    room, gen = None, 0
    for line in open(trace):
        e = json.loads(line)
        ev = e.get("event")
        if ev == "network" and e.get("what") == "joined room":
            gen += 1; room = (e["room"], gen); rooms.setdefault(e["room"], set()).add(i)
        elif ev == "network" and e.get("what") == "left room":
            room = None
        elif ev == "score" and room and not e.get("first"):
            key = (room[0], e["actor"], e["kills"])
            if e["own"]:
                owned.append((key, i, e["wall_us"]))
            else:
                seen.setdefault(key, {}).setdefault(i, []).append(e["wall_us"])
delays, missing = [], 0
# Scores start again from 0 each round, so a value may come back: a change is matched with
# the first appearance of its value on each other client after it.
for key, owner, w0 in owned:
    for j, times in seen.get(key, {}).items():
        later = [w1 for w1 in times if w1 >= w0]
        if j != owner and later:
            delays.append((min(later) - w0) / 1000.0)
delays.sort()
pct = lambda q: delays[min(len(delays) - 1, int(q * len(delays)))] if delays else float("nan")
frames = seconds / dt
per_frame = [(r.ru_utime + r.ru_stime) / frames * 1e3 for r in cpu if r]
print(f"machine: {os.cpu_count()} cores, load average {load_before:.1f} before, "
      f"{os.getloadavg()[0]:.1f} at the end")
print(f"clients {clients} ({a.rooms} x 6 asked), beaches formed {len(rooms)}, "
      f"sizes {sorted(len(v) for v in rooms.values())}")
print(f"server CPU {srv_cpu:.1f} s over the run ({srv_cpu / (seconds + clients * a.stagger):.2f} cores)")
if per_frame:
    per_frame.sort()
    print(f"client CPU per frame: median {per_frame[len(per_frame)//2]:.3f} ms, "
          f"max {per_frame[-1]:.3f} ms ({len(per_frame)} clients, {frames:.0f} frames)")
if rates_in:
    print(f"per client: in to the server {max(rates_in)/1024:.2f} KiB/s peak, "
          f"{sum(rates_in)/len(rates_in)/1024:.2f} mean; out {max(rates_out)/1024:.2f} KiB/s peak, "
          f"{sum(rates_out)/len(rates_out)/1024:.2f} mean")
print(f"score -> other scoreboards: {len(delays)} deliveries, p50 {pct(0.5):.1f} ms, "
      f"p99 {pct(0.99):.1f} ms, max {pct(1.0):.1f} ms")
if a.keep:
    print(f"traces and logs kept in {work}")
else:
    shutil.rmtree(work)
