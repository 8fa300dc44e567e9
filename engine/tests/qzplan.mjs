// Runs the native qz-plan for the tests: arguments and standard input in,
// the exit code, both streams and the JSON document out.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';

const plan = process.env.QZ_PLAN ?? join(process.env.QZ_BUILD ?? 'build', 'engine/cli/qz-plan');

export function run(args, input) {
  if (!existsSync(plan)) throw new Error(`${plan} is missing: build first, or run the tests through ctest`);
  const r = spawnSync(plan, args, { input, encoding: 'utf8' });
  return { code: r.status, out: r.stdout, err: r.stderr, json: r.stdout ? JSON.parse(r.stdout) : null };
}

// On a project given as an object (or raw text) through a file.
export function runProject(project, args = []) {
  const dir = mkdtempSync(join(tmpdir(), 'qz-plan-'));
  try {
    const file = join(dir, 'project.json');
    writeFileSync(file, typeof project === 'string' || project instanceof Buffer ? project : JSON.stringify(project));
    return run([...args, file]);
  } finally {
    rmSync(dir, { recursive: true });
  }
}
