import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parsePaste } from '../paste.js';
import { T } from '../texts.js';

const rowOf = (text) => parsePaste(text);
const fails = (text, message) => assert.throws(() => parsePaste(text), { message });

test('spreadsheet lines give cut rows, headers and rotated sheets included', () => {
  const cases = [
    ['Profil kodu\tPoz\tParça\tKesim (mm)\tAdet', []],
    ['Profile code\tPosition\tPart\tCut (mm)\tLeft angle\tRight angle\tQuantity', []],
    ['Poz\tParça\tProfil\tKesim\tAdet', []],
    ['T64 F 01\tD01\tKasa yatay\t1000\t200', [['T64 F 01', 'D01', 'Kasa yatay', '1000', '200']]],
    ['D01\tKasa yatay\tT64 F 01\t1000\t200', [['T64 F 01', 'D01', 'Kasa yatay', '1000', '200']]],
    ['D7\tKasa yatay\t25 K 02\t800\t4', [['25 K 02', 'D7', 'Kasa yatay', '800', '4']]],
    ['T64 F 01;D04;Kasa düşey;2580;100', [['T64 F 01', 'D04', 'Kasa düşey', '2580', '100']]],
    [
      'T64 F 01\tD01\tKasa yatay\t1000\t45°\t200',
      [['T64 F 01', 'D01', 'Kasa yatay', '1000', '200', '45', '45']],
    ],
    [
      'T64 F 01\tD04\tKasa düşey\t2580\t90\t45\t100',
      [['T64 F 01', 'D04', 'Kasa düşey', '2580', '100', '90', '45']],
    ],
  ];
  for (const [text, rows] of cases) assert.deepEqual(rowOf(text), rows, text);
});

test('one bad line refuses the whole paste with its message', () => {
  const good = 'T64 F 01\tD01\tKasa yatay\t1000\t200\n';
  const bad = 'T64 F 01\tD04\tKasa düşey\t2580\t60\t100';
  fails(good + bad, T(46) + bad);
  fails(good + 'T64 F 01\tD04\t2580\t100', T(52));
  fails(good + '   \n' + good, T(52));
  // Two trailing tabs: the quantity lands where the left angle belongs.
  const trailing = 'A\tD1\tX\t1000\t5\t\t';
  fails(trailing + '\n' + good, T(46) + trailing);
});

test('lines, line ends and the trim of the whole text', () => {
  assert.deepEqual(rowOf(' \t\r\n \n'), []);
  assert.deepEqual(rowOf(''), []);
  assert.deepEqual(rowOf('A\tD1\tX\t1\t2\r\n\r\nB\tD2\tY\t3\t4\r\n'), [
    ['A', 'D1', 'X', '1', '2'],
    ['B', 'D2', 'Y', '3', '4'],
  ]);
  // A lone CR is no line end: it stays in the cell.
  assert.deepEqual(rowOf('A\tD1\tX\t1\t2\rB'), [['A', 'D1', 'X', '1', '2\rB']]);
  // The leading tab of the first line is lost, so its cells move left.
  assert.deepEqual(rowOf('\tA\tD1\tX\t1\t2'), [['A', 'D1', 'X', '1', '2']]);
});

test('header recognition follows exact texts and simple case pairs', () => {
  const cases = [
    ['PROFİL KODU\tPOZ\tPARÇA\tKESİM (MM)\tADET', 1],
    ['Profile code\tPoz\tPart\tCut\tAdet', 0],
    ['Profile code\tPosition\tPart\tCut\tAdet', 0],
    ['Profile code\tPosition\tPart\tCut\tMenge', 1],
    ['Position\tPart\tCut\tLength\tMenge', 0],
    ['Código de perfil\tPosición\tPieza\tCorte\tCantidad', 0],
    ['  Profilé \tRepère\tPièce\tCoupe\t Quantité ', 0],
    ['型材编号\t位置\t部件\t切割\t数量', 0],
    ['PROFIL X\tD1\tKasa\t100\tADET', 0],
    ['xKeSiMx\tD1\tKasa\t100\tnoadetx', 0],
    ['pOz\tD1\tKasa\t100\tx adet', 0],
    ['poz \tD1\tKasa\t100\tadet', 1],
    ['PROFıL\tD1\tKasa\t100\tadet', 1],
    ['Código de perfil\tPosición\tPieza\tCorte\tQuantity', 1],
  ];
  for (const [text, count] of cases) assert.equal(rowOf(text).length, count, text);
});

test('angle cells take one degree sign on either side', () => {
  const angle = (cell) => rowOf(`A\tD1\tX\t100\t${cell}\t2`)[0][5];
  assert.equal(angle('45°'), '45');
  assert.equal(angle('°45'), '45');
  assert.equal(angle(' 90 '), '90');
  for (const cell of ['45 °', '45°°', '30', '', '4 5']) {
    const line = `A\tD1\tX\t100\t${cell}\t2`;
    fails(line, T(46) + line);
  }
  // Cells after the seventh are ignored.
  assert.deepEqual(rowOf('A\tD1\tX\t100\t45\t90\t3\textra\t;'), [
    ['A', 'D1', 'X', '100', '3', '45', '90'],
  ]);
});

test('cells keep blanks and quotes; semicolons split only short tab lines', () => {
  const plain = 'B\tD2\tY\t1\t1';
  assert.deepEqual(rowOf(`${plain}\n A \t"D1"\t Kasa "x" \t 100\t2 \n${plain}`)[1], [
    ' A ',
    '"D1"',
    ' Kasa "x" ',
    ' 100',
    '2 ',
  ]);
  assert.deepEqual(rowOf('A;B\tD1\tX;Y\t100\t2'), [['A;B', 'D1', 'X;Y', '100', '2']]);
  assert.deepEqual(rowOf('A\tD1;X;100;2;3'), [['A\tD1', 'X', '100', '2', '3']]);
  fails('A;B;C;D\tE', T(52));
});
