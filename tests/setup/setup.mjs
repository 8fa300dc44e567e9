// What the setup program must do, as the tests know it: its scripts and
// messages, written out here rather than taken from the program, and the
// built programs it carries.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { build, nativeHost } from '../host/host.mjs';

export { build, nativeHost };

// Each statement as it must reach PowerShell; the scripts join them with one space.
export const installScript = [
  String.raw`$ErrorActionPreference='Stop';`,
  String.raw`$d=$env:QZ_INSTALL_DIR;`,
  String.raw`$w=New-Object -ComObject WScript.Shell;`,
  String.raw`foreach($folder in @('Desktop','Programs')) { $p=Join-Path ($w.SpecialFolders.Item($folder)) 'QZ Cutting Optimization.lnk'; $l=$w.CreateShortcut($p); $l.TargetPath=Join-Path $d 'QZ Cutting Optimization.exe'; $l.WorkingDirectory=$d; $l.IconLocation=(Join-Path $d 'qz.ico')+',0'; $l.Save() };`,
  String.raw`$k='HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\QZCuttingOptimization';`,
  String.raw`New-Item -Path $k -Force | Out-Null;`,
  String.raw`New-ItemProperty -Path $k -Name DisplayName -Value 'QZ Cutting Optimization' -Force | Out-Null;`,
  String.raw`New-ItemProperty -Path $k -Name DisplayVersion -Value '1.0' -Force | Out-Null;`,
  String.raw`New-ItemProperty -Path $k -Name Publisher -Value 'QZ CUTTING' -Force | Out-Null;`,
  String.raw`New-ItemProperty -Path $k -Name DisplayIcon -Value (Join-Path $d 'qz.ico') -Force | Out-Null;`,
  String.raw`New-ItemProperty -Path $k -Name UninstallString -Value ('"'+(Join-Path $d 'Uninstall.exe')+'" /uninstall') -Force | Out-Null;`,
  String.raw`New-ItemProperty -Path $k -Name NoModify -PropertyType DWord -Value 1 -Force | Out-Null;`,
  String.raw`New-ItemProperty -Path $k -Name NoRepair -PropertyType DWord -Value 1 -Force | Out-Null;`,
].join(' ');

export const removalScript = [
  String.raw`$ErrorActionPreference='SilentlyContinue';`,
  String.raw`$d=$env:QZ_INSTALL_DIR;`,
  String.raw`$w=New-Object -ComObject WScript.Shell;`,
  String.raw`foreach($folder in @('Desktop','Programs')){Remove-Item -LiteralPath (Join-Path ($w.SpecialFolders.Item($folder)) 'QZ Cutting Optimization.lnk') -Force};`,
  String.raw`Remove-Item 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\QZCuttingOptimization' -Force;`,
  String.raw`Remove-Item -LiteralPath (Join-Path $d 'QZ Cutting Optimization.exe'),(Join-Path $d 'qz.ico') -Force;`,
].join(' ');

export const args = (script) => ['-NoProfile', '-NonInteractive', '-Command', script];

export const text = {
  installed: 'QZ CUTTING OPTIMIZATION V1.0 kuruldu. Masaüstündeki QZ simgesiyle açabilirsiniz.',
  removed: 'QZ CUTTING OPTIMIZATION V1.0 kaldırıldı.',
  noFolder: 'Kurulum klasörü bulunamadı.',
  closeFirst: 'Önce çalışan QZ Cutting Optimization uygulamasını kapatın.\n',
  incomplete: 'Kurulum tamamlanamadı: ',
};

export const appName = 'QZ Cutting Optimization';
export const icon = new URL('../../assets/qz.ico', import.meta.url);

// Runs a program to its end; resolves with its exit code and both outputs.
export function finish(file, argv, options) {
  return new Promise((resolve, reject) => {
    execFile(file, argv, { maxBuffer: 64 << 20, timeout: 120_000, ...options }, (error, stdout, stderr) => {
      if (error && typeof error.code !== 'number') reject(error);
      else resolve({ code: error ? error.code : 0, stdout, stderr });
    });
  });
}

export const nativeSetup = () => join(build(), 'setup', 'setup');
export const windowsSetup = () => join(build(), 'windows', 'setup.exe');
export const windowsHost = () => join(build(), 'windows', `${appName}.exe`);
