// Times qz-plan end to end, reading the project file and writing the plan, on
// the two huge projects the engine once took seconds on: 40,000 cut rows of
// 40,000 codes beside 40,000 stock rows of 40,000 other codes, and 100,000
// stock rows of one bar each for one row of 100,000 pieces. Prints the CPU
// time (user + system, of the best of five runs) and the wall time per case.
// Not part of ctest.
//
//   node bench/cli.mjs   qz-plan: env QZ_PLAN, else build/engine/cli/qz-plan
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const plan = process.env.QZ_PLAN ?? 'build/engine/cli/qz-plan';
const runs = 5;

function codes(n) {
  const p = { project: 'codes', stock: '6000', kerf: '0', stocks: [], priority: 'best', rows: [] };
  for (let i = 0; i < n; i++) {
    p.rows.push([`C${i}`, 'P1', 'X', '1000', '1', '90', '90']);
    p.stocks.push([`S${i}`, '6000', '1']);
  }
  return p;
}

function stockRows(n) {
  const p = { project: 'stock rows', stock: '6000', kerf: '0', stocks: [], priority: 'best', rows: [] };
  for (let i = 0; i < n; i++) p.stocks.push(['A', '6000', '1']);
  p.rows.push(['A', 'P1', 'X', '3500', String(n), '90', '90']);
  return p;
}

// CPU seconds of the children this process has waited for (Linux).
function childCpu() {
  const fields = readFileSync('/proc/self/stat', 'utf8').split(') ')[1].split(' ');
  return (Number(fields[13]) + Number(fields[14])) / 100;
}

const cases = [
  ['40,000 codes', codes(40_000), 'best'],
  ['100,000 stock rows', stockRows(100_000), 'best'],
  ['100,000 stock rows', stockRows(100_000), 'short'],
];
const dir = mkdtempSync(join(tmpdir(), 'qz-cli-bench-'));
try {
  for (const [name, project, priority] of cases) {
    const file = join(dir, 'project.json');
    writeFileSync(file, JSON.stringify(project));
    let cpu = Infinity, wall = Infinity;
    for (let i = 0; i < runs; i++) {
      const before = childCpu(), start = performance.now();
      const r = spawnSync(plan, ['--priority', priority, file], { maxBuffer: 1 << 30 });
      if (r.status !== 0) throw new Error(`${name}: qz-plan exited ${r.status}: ${r.stderr}`);
      wall = Math.min(wall, (performance.now() - start) / 1000);
      cpu = Math.min(cpu, childCpu() - before);
    }
    console.log(`${`${name} / ${priority}`.padEnd(30)} cpu ${cpu.toFixed(2)} s   wall ${wall.toFixed(2)} s`);
  }
} finally {
  rmSync(dir, { recursive: true });
}
