// The native quality driver (build/bench/qz-quality) on a set of jobs, for the
// benchmarks that set its figures beside the wasm engine's: the jobs go in as
// one file, one JSON line per job comes back.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function qzQuality(build, jobs, strategies = []) {
  const dir = mkdtempSync(join(tmpdir(), 'qz-quality-'));
  try {
    const file = join(dir, 'jobs.json');
    writeFileSync(file, JSON.stringify(jobs));
    const out = execFileSync(join(build, 'bench/qz-quality'), [file, ...strategies], { encoding: 'utf8', maxBuffer: 1 << 28 });
    return out.trim().split('\n').map((l) => JSON.parse(l));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
