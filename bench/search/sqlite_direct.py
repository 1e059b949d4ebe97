# Runs the statements given as a JSON list of lists on stdin against a SQLite file and prints
# the milliseconds each list took, one a line. Used by search.mjs for the direct baseline.
import json, sqlite3, sys, time

db = sqlite3.connect(sys.argv[1])
for group in json.load(sys.stdin):
    t0 = time.perf_counter()
    for statement in group:
        db.execute(statement).fetchall()
    print((time.perf_counter() - t0) * 1000)
