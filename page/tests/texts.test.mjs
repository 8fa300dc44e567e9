import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LANG, languages, T, fill } from '../texts.js';
import { lang, setLang } from '../state.js';

const codes = ['tr', 'en', 'de', 'fr', 'es', 'it', 'pt', 'ru', 'ar', 'zh', 'pl'];

// The Turkish and English wording, exactly; null where the wording is ours
// (footer 66 to 68, and 76, which must equal 71). Text 64 without its
// seven-column tail.
const trTexts = [
  'Profesyonel profil kesim planı', // 0
  'Proje ve kesim girişi', // 1
  'Proje', // 2
  'Stok (mm)', // 3
  'Testere (mm)', // 4
  '+ Satır ekle', // 5
  'Listeyi temizle', // 6
  'Örnek yükle', // 7
  'Proje kaydet', // 8
  'Proje aç', // 9
  'Profil kodu', // 10
  'Poz', // 11
  'Parça', // 12
  'Kesim (mm)', // 13
  'Adet', // 14
  'Excel satırlarını buraya yapıştır…', // 15
  'Yapıştırılan satırları ekle', // 16
  '▶ OPTİMİZASYON YAP', // 17
  'Sipariş özeti', // 18
  'Sipariş CSV (Excel)', // 19
  'Kesim listesi CSV (Excel)', // 20
  'Yazdır / PDF kaydet', // 21
  'Profil', // 22
  'Stok mm', // 23
  'Boy adedi', // 24
  'Net metre', // 25
  'Testere mm', // 26
  'Artık metre', // 27
  'Kontrol', // 28
  'Gruplu renkli imalat planı', // 29
  'Sil', // 30
  'Toplam stok boyu', // 31
  'Kesilecek parça', // 32
  'Kesim tipi', // 33
  'Net kullanım', // 34
  'Kalan artık', // 35
  'ARTIK', // 36
  'Tip', // 37
  'BOY', // 38
  'toplam', // 39
  'Stok', // 40
  'Net', // 41
  'Testere', // 42
  'Artık', // 43
  'boy', // 44
  'Kesim girişleri silinsin mi?', // 45
  'Geçersiz kesim: ', // 46
  'Bu sürümde işlem başına 5 milyon parça sınırı var.', // 47
  '500.000 stok boyu güvenlik sınırı aşıldı.', // 48
  'Stok kontrol hatası', // 49
  'Adet kontrol hatası', // 50
  'Stok, testere ve kesim girişlerini kontrol edin.', // 51
  'Her satırda en az 5 sütun olmalı.', // 52
  'Geçersiz proje dosyası', // 53
  'Kaç boy', // 54
  'Kesim mm', // 55
  'Adet / boy', // 56
  'Toplam adet', // 57
  'Artık mm / boy', // 58
  'Kesim', // 59
  'Yeni proje', // 60
  'Kasa yatay', // 61
  'Kasa düşey', // 62
  'Dil', // 63
  'Excel’den 5 sütun yapıştırın: profil kodu, poz, parça, kesim (mm), adet.Başlık isteğe bağlıdır.', // 64
  'Her parça ayrı ve ölçekli gösterilir. Dar parçalar için alt listedeki kesin ölçüleri kullanın. Gri alan artıktır; testere payı bloklara dahildir.', // 65
  null, // 66
  null, // 67
  null, // 68
  'Profil bazında stok boyları', // 69
  '+ Profil ekle', // 70
  'Stok satırlarına mevcut boy adedini girin. Yeni alımlar için genel stok uzunluğu kullanılır.', // 71
  'Geçersiz veya tekrarlanan stok profili: ', // 72
  'Mevcut stok adedi', // 73
  'Depodan kullanılan', // 74
  'Yeni satın alınacak', // 75
  null, // 76
  'Depo', // 77
  'Yeni alım', // 78
  'Stok önceliği', // 79
  'En uygun artık', // 80
  'Kısa stok önce', // 81
  'Uzun stok önce', // 82
  'Kesim açısı', // 83
  '45°: uzun uçtan uzun uca ölçü. Ortak gönye kesimi tasarrufu uygulanmaz; testere payı stok ekseninde girilmelidir.', // 84
  'Sol açı', // 85
  'Sağ açı', // 86
  'En az malzeme (optimum)', // 87
  'Plan kalitesi: optimum olduğu kanıtlandı', // 88
  'Plan kalitesi: mümkün olan en az malzemeden en çok {m} m ({p} %) fazla malzeme', // 89
  'Plan kalitesi: alt sınır bilinmiyor', // 90
  'Optimum planı bul', // 91
  'Optimum plan aranıyor…', // 92
  '{steps} adım, fark {m} m', // 93
  'Durdur ve şimdiye kadarki en iyi planı koru', // 94
  'arama durduruldu, optimum kanıtlanmadı', // 95
  'Etiketler', // 96
  'Kesim planına dön', // 97
  'Etiket CSV (etiket yazıcısı)', // 98
  'Etiket biçimi', // 99
  'A4, 3 × 8 etiket (70 × 37 mm)', // 100
  'A4, 3 × 7 etiket (70 × 42,3 mm)', // 101
  'A4, 2 × 7 etiket (99,1 × 38,1 mm)', // 102
  'Etiket yazıcısı, 62 mm rulo (62 × 40 mm)', // 103
  'Etiket yazıcısı, 100 × 50 mm', // 104
  'Boy {k} / {count}', // 105
  'Parça no', // 106
  'Boy no', // 107
  'Parça etiketleri', // 108
  '{labels} etiket, {pages} sayfa', // 109
];
const enTexts = [
  'Professional profile cutting plan', // 0
  'Project and cutting input', // 1
  'Project', // 2
  'Stock (mm)', // 3
  'Saw kerf (mm)', // 4
  '+ Add row', // 5
  'Clear list', // 6
  'Load example', // 7
  'Save project', // 8
  'Open project', // 9
  'Profile code', // 10
  'Position', // 11
  'Part', // 12
  'Cut (mm)', // 13
  'Quantity', // 14
  'Paste Excel rows here…', // 15
  'Add pasted rows', // 16
  '▶ OPTIMIZE', // 17
  'Order summary', // 18
  'Order CSV (Excel)', // 19
  'Cut list CSV (Excel)', // 20
  'Print / Save PDF', // 21
  'Profile', // 22
  'Stock mm', // 23
  'Stock quantity', // 24
  'Net metres', // 25
  'Kerf mm', // 26
  'Remnant metres', // 27
  'Check', // 28
  'Grouped visual production plan', // 29
  'Delete', // 30
  'Total stock bars', // 31
  'Parts to cut', // 32
  'Cutting pattern', // 33
  'Net utilization', // 34
  'Remaining stock', // 35
  'REMNANT', // 36
  'Pattern', // 37
  'BARS', // 38
  'total', // 39
  'Stock', // 40
  'Net', // 41
  'Kerf', // 42
  'Remnant', // 43
  'bar', // 44
  'Clear cutting entries?', // 45
  'Invalid cut: ', // 46
  'Limit: 5 million pieces per run.', // 47
  'Safety limit of 500,000 stock bars exceeded.', // 48
  'Stock validation error', // 49
  'Quantity validation error', // 50
  'Check stock, kerf and cutting entries.', // 51
  'Each row needs at least 5 columns.', // 52
  'Invalid project file', // 53
  'Stock bars', // 54
  'Cut mm', // 55
  'Qty / bar', // 56
  'Total quantity', // 57
  'Remnant mm / bar', // 58
  'Cut', // 59
  'New project', // 60
  'Frame horizontal', // 61
  'Frame vertical', // 62
  'Language', // 63
  'Paste 5 Excel columns: profile code, position, part, cut (mm), quantity.Header optional.', // 64
  'Each piece is shown separately to scale. Use the exact dimensions below for narrow pieces. Grey denotes remnant; kerf is included in the blocks.', // 65
  null, // 66
  null, // 67
  null, // 68
  'Stock lengths by profile', // 69
  '+ Add profile', // 70
  'Enter available quantities. New purchases use the default stock length.', // 71
  'Invalid or duplicate stock profile: ', // 72
  'Available stock quantity', // 73
  'Used from inventory', // 74
  'New purchase', // 75
  null, // 76
  'Inventory', // 77
  'New purchase', // 78
  'Stock priority', // 79
  'Best fit', // 80
  'Shortest first', // 81
  'Longest first', // 82
  'Cut angle', // 83
  '45°: long-point to long-point. No shared mitre savings; enter kerf along the stock axis.', // 84
  'Left angle', // 85
  'Right angle', // 86
  'Least material (optimal)', // 87
  'Plan quality: proven optimal', // 88
  'Plan quality: at most {m} m ({p} %) more material than the least possible', // 89
  'Plan quality: no lower bound known', // 90
  'Find the optimal plan', // 91
  'Searching for the optimal plan…', // 92
  '{steps} steps, gap {m} m', // 93
  'Stop and keep the best plan so far', // 94
  'search stopped, not proven optimal', // 95
  'Labels', // 96
  'Back to the cutting plan', // 97
  'Label CSV (label printer)', // 98
  'Label format', // 99
  'A4, 3 × 8 labels (70 × 37 mm)', // 100
  'A4, 3 × 7 labels (70 × 42,3 mm)', // 101
  'A4, 2 × 7 labels (99,1 × 38,1 mm)', // 102
  'Label printer, 62 mm roll (62 × 40 mm)', // 103
  'Label printer, 100 × 50 mm', // 104
  'bar {k} of {count}', // 105
  'Piece no.', // 106
  'Bar no.', // 107
  'Piece labels', // 108
  '{labels} labels, {pages} pages', // 109
];

// Texts that read the same way in every language: the header words the paste
// import compares, the selector label and the two angle headings.
const fixed = {
  tr: ['Profil kodu', 'Poz', 'Adet', 'Profil', 'Dil', 'Sol açı', 'Sağ açı'],
  en: ['Profile code', 'Position', 'Quantity', 'Profile', 'Language', 'Left angle', 'Right angle'],
  de: ['Profilcode', 'Position', 'Menge', 'Profil', 'Sprache', 'Winkel links', 'Winkel rechts'],
  fr: ['Code profilé', 'Repère', 'Quantité', 'Profilé', 'Langue', 'Angle gauche', 'Angle droit'],
  es: ['Código de perfil', 'Posición', 'Cantidad', 'Perfil', 'Idioma', 'Ángulo izquierdo', 'Ángulo derecho'],
  it: ['Codice profilo', 'Posizione', 'Quantità', 'Profilo', 'Lingua', 'Angolo sinistro', 'Angolo destro'],
  pt: ['Código do perfil', 'Posição', 'Quantidade', 'Perfil', 'Idioma', 'Ângulo esquerdo', 'Ângulo direito'],
  ru: ['Код профиля', 'Позиция', 'Количество', 'Профиль', 'Язык', 'Левый угол', 'Правый угол'],
  ar: ['رمز المقطع', 'الموضع', 'الكمية', 'المقطع', 'اللغة', 'زاوية اليسار', 'زاوية اليمين'],
  zh: ['型材编号', '位置', '数量', '型材', '语言', '左端角度', '右端角度'],
  pl: ['Kod profilu', 'Pozycja', 'Ilość', 'Profil', 'Język', 'Kąt lewy', 'Kąt prawy'],
};
const fixedNumbers = [10, 11, 14, 22, 63, 85, 86];

test('every language holds 157 plain texts in selector order', () => {
  assert.deepEqual(languages.map(([code]) => code), codes);
  assert.deepEqual(Object.keys(LANG), codes);
  assert.deepEqual(languages.map(([, name]) => name),
    ['Türkçe', 'English', 'Deutsch', 'Français', 'Español', 'Italiano', 'Português', 'Русский', 'العربية', '中文', 'Polski']);
  for (const code of codes) {
    assert.equal(LANG[code].length, 157, code);
    LANG[code].forEach((text, n) => {
      assert.equal(typeof text, 'string', `${code} ${n}`);
      assert.ok(text.trim() !== '', `${code} ${n} is empty`);
      assert.doesNotMatch(text, /[&<>"']/, `${code} ${n} holds a markup character`);
      // Only the message prefixes may end in a blank, a single one.
      const end = [46, 72, 136, 137].includes(n) ? /\S ?$/ : /\S$/;
      assert.match(text, end, `${code} ${n} ends badly`);
      assert.match(text, /^\S/, `${code} ${n} starts with a blank`);
    });
  }
});

test('Turkish and English read exactly as fixed', () => {
  for (const [code, expected] of [['tr', trTexts], ['en', enTexts]]) {
    expected.forEach((text, n) => {
      if (text === null) return;
      const actual = n === 64 ? LANG[code][64].split(' | 7: ')[0] : LANG[code][n];
      assert.equal(actual, text, `${code} ${n}`);
    });
  }
});

test('header words, selector label and angle headings in every language', () => {
  for (const code of codes) {
    assert.deepEqual(fixedNumbers.map((n) => LANG[code][n]), fixed[code], code);
  }
});

test('other fixed wordings', () => {
  const cases = [
    ['de', 17, '▶ OPTIMIEREN'],
    ['zh', 17, '▶ 优化切割'],
    ['fr', 46, 'Coupe invalide : '],
    ['zh', 46, '无效切割：'],
    ['en', 48, 'Safety limit of 500,000 stock bars exceeded.'],
  ];
  for (const [code, n, text] of cases) assert.equal(LANG[code][n], text, `${code} ${n}`);
  const numbers = [['fr', '500 000'], ['ar', '500000'], ['zh', '50 万']];
  for (const [code, number] of numbers) assert.ok(LANG[code][48].includes(number), `${code} 48`);
});

test('the paste hint ends with the seven columns of its own language', () => {
  assert.equal(LANG.tr[64], 'Excel’den 5 sütun yapıştırın: profil kodu, poz, parça, kesim (mm), adet.Başlık isteğe bağlıdır.'
    + ' | 7: Profil kodu · Poz · Parça · Kesim (mm) · Sol açı · Sağ açı · Adet');
  assert.equal(LANG.en[64], 'Paste 5 Excel columns: profile code, position, part, cut (mm), quantity.Header optional.'
    + ' | 7: Profile code · Position · Part · Cut (mm) · Left angle · Right angle · Quantity');
  for (const code of codes) {
    const columns = [10, 11, 12, 13, 85, 86, 14].map((n) => LANG[code][n]).join(' · ');
    assert.ok(LANG[code][64].endsWith(' | 7: ' + columns), code);
  }
});

test('shared wordings stay separate numbers', () => {
  for (const code of ['tr', 'en']) {
    assert.ok(LANG[code][46].endsWith(': '), `${code} 46`);
    assert.ok(LANG[code][72].endsWith(': '), `${code} 72`);
  }
  for (const code of codes) assert.equal(LANG[code][76], LANG[code][71], code);
  assert.equal(LANG.en[75], 'New purchase');
  assert.equal(LANG.en[78], 'New purchase');
});

// The figures a text carries are filled in by name, so every language must
// hold exactly the names of the English text, and no other braces.
test('texts with figures hold the same placeholders in every language', () => {
  const names = (text) => (text.match(/\{\w+\}/g) ?? []).sort();
  const braces = (text) => (text.match(/[{}]/g) ?? []).length;
  for (const code of codes) {
    LANG[code].forEach((text, n) => {
      assert.deepEqual(names(text), names(LANG.en[n]), `${code} ${n}`);
      assert.equal(braces(text), names(text).length * 2, `${code} ${n} has a stray brace`);
    });
  }
  assert.deepEqual(names(LANG.en[89]), ['{m}', '{p}']);
  assert.deepEqual(names(LANG.en[93]), ['{m}', '{steps}']);
});

test('the texts of the optimal search are written in each language', () => {
  // Scripts that must appear in a language's own texts 87 to 95.
  const scripts = { ar: /\p{Script=Arabic}/u, ru: /\p{Script=Cyrillic}/u, zh: /\p{Script=Han}/u };
  for (const code of codes) {
    for (let n = 87; n <= 95; n++) {
      if (code !== 'en') assert.notEqual(LANG[code][n], LANG.en[n], `${code} ${n} is untranslated`);
      if (scripts[code]) assert.match(LANG[code][n], scripts[code], `${code} ${n}`);
    }
  }
});

// The label sizes keep the page's decimal comma in every language; in Arabic
// they stand in left-to-right isolates, so "70 × 37 mm" is not drawn reversed.
test('the texts of the piece labels are written in each language, sizes as on the packs', () => {
  const scripts = { ar: /\p{Script=Arabic}/u, ru: /\p{Script=Cyrillic}/u, zh: /\p{Script=Han}/u };
  const sizes = { 100: '70 × 37 mm', 101: '70 × 42,3 mm', 102: '99,1 × 38,1 mm', 103: '62 × 40 mm', 104: '100 × 50 mm' };
  for (const code of codes) {
    for (let n = 96; n <= 109; n++) {
      if (code !== 'en') assert.notEqual(LANG[code][n], LANG.en[n], `${code} ${n} is untranslated`);
      if (scripts[code]) assert.match(LANG[code][n], scripts[code], `${code} ${n}`);
    }
    for (const [n, size] of Object.entries(sizes)) {
      const isolated = code === 'ar' ? `\u2066${size}\u2069` : size;
      assert.ok(LANG[code][n].includes(isolated), `${code} ${n}`);
    }
  }
  assert.deepEqual(LANG.ar[100].match(/[\u2066\u2069]/g), ['\u2066', '\u2069', '\u2066', '\u2069']);
});

// The trims of a pattern are named on the line of its other lengths, which
// writes "label: figure mm" in every language; in Arabic the sum runs right
// to left as those lengths do, the front trim read first.
test('the texts of the saw\'s terms are written in each language', () => {
  const scripts = { ar: /\p{Script=Arabic}/u, ru: /\p{Script=Cyrillic}/u, zh: /\p{Script=Han}/u };
  for (const code of codes) {
    for (let n = 125; n <= 134; n++) {
      if (code !== 'en') assert.notEqual(LANG[code][n], LANG.en[n], `${code} ${n} is untranslated`);
      if (scripts[code]) assert.match(LANG[code][n], scripts[code], `${code} ${n}`);
    }
    assert.ok(LANG[code][132].endsWith(': {f} + {e} mm'), `${code} 132`);
  }
  assert.equal(LANG.en[127], 'Front trim (mm)');
  assert.equal(LANG.en[133], 'No remnant reaches the minimum offcut length.');
});

// The engine's two messages are followed by the row number; "Total" is the
// word itself in French, Spanish and Portuguese.
test('the texts of buying are written in each language', () => {
  const scripts = { ar: /\p{Script=Arabic}/u, ru: /\p{Script=Cyrillic}/u, zh: /\p{Script=Han}/u };
  const shared = { fr: [151], es: [151], pt: [151] };
  for (const code of codes) {
    for (let n = 136; n <= 154; n++) {
      if (code !== 'en' && !shared[code]?.includes(n)) assert.notEqual(LANG[code][n], LANG.en[n], `${code} ${n} is untranslated`);
      if (scripts[code]) assert.match(LANG[code][n], scripts[code], `${code} ${n}`);
    }
    for (const n of [136, 137]) assert.match(LANG[code][n], /[ ：]$/, `${code} ${n}`);
  }
  assert.equal(LANG.en[136], 'Invalid buyable length, row ');
  assert.equal(LANG.en[137], 'Price all buyable lengths of a code, or none; row ');
  assert.ok(LANG.ar[154].includes('\u2066{c}\u2069'));
});

test('fill puts figures in place of their names, in the current language', () => {
  try {
    assert.equal(fill(89, { m: '3,6', p: '0,5' }), 'Plan kalitesi: mümkün olan en az malzemeden en çok 3,6 m (0,5 %) fazla malzeme');
    setLang('ar');
    assert.equal(fill(93, { steps: '1.200', m: '0,5' }), '1.200 خطوة، الفارق 0,5 m');
    setLang('en');
    // A figure is put in as it stands, even one that looks like a name.
    assert.equal(fill(93, { steps: '{m}', m: '$&' }), '{m} steps, gap $& m');
  } finally {
    setLang('tr');
  }
});

test('T reads the language chosen last', () => {
  assert.equal(lang, 'tr');
  assert.equal(T(83), 'Kesim açısı');
  try {
    for (const code of codes) {
      setLang(code);
      assert.equal(T(22), fixed[code][3], code);
    }
    setLang('de');
    assert.equal(T(17), '▶ OPTIMIEREN');
  } finally {
    setLang('tr');
  }
  assert.equal(T(14), 'Adet');
});
