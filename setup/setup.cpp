// Install and uninstall. The first failure of an install ends it with its
// message; nothing written before it is undone.
#include "setup.h"
#include "platform.h"
#include "win.h"

namespace setup {
namespace {

std::string powershell(std::string_view script, std::string* output) {
  // -NoProfile keeps the user's profile scripts out of the run, and -NonInteractive makes a prompt
  // fail instead of waiting in a hidden window.
  return win::platform::run(
      "powershell.exe", {"-NoProfile", "-NonInteractive", "-Command", std::string(script)}, output);
}

std::string in(const std::string& dir, const char* name) {
  return win::join({dir, name}, win::separator);
}

} // namespace

// The pieces join into a single line, so each statement needs its own semicolon. 'Stop' makes the
// first error end the script with a failing exit, which install reports. UninstallString puts
// quotes around the program path because it contains spaces, and passes the "/uninstall" that
// uninstalling looks for.
const std::string_view installscript =
    R"ps($ErrorActionPreference='Stop'; )ps"
    R"ps($d=$env:QZ_INSTALL_DIR; )ps"
    R"ps($w=New-Object -ComObject WScript.Shell; )ps"
    R"ps(foreach($folder in @('Desktop','Programs')) { )ps"
    R"ps($p=Join-Path ($w.SpecialFolders.Item($folder)) 'QZ Cutting Optimization.lnk'; )ps"
    R"ps($l=$w.CreateShortcut($p); )ps"
    R"ps($l.TargetPath=Join-Path $d 'QZ Cutting Optimization.exe'; )ps"
    R"ps($l.WorkingDirectory=$d; )ps"
    R"ps($l.IconLocation=(Join-Path $d 'qz.ico')+',0'; )ps"
    R"ps($l.Save() }; )ps"
    R"ps($k='HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\QZCuttingOptimization'; )ps"
    R"ps(New-Item -Path $k -Force | Out-Null; )ps"
    R"ps(New-ItemProperty -Path $k -Name DisplayName -Value 'QZ Cutting Optimization' -Force | Out-Null; )ps"
    R"ps(New-ItemProperty -Path $k -Name DisplayVersion -Value '1.0' -Force | Out-Null; )ps"
    R"ps(New-ItemProperty -Path $k -Name Publisher -Value 'QZ CUTTING' -Force | Out-Null; )ps"
    R"ps(New-ItemProperty -Path $k -Name DisplayIcon -Value (Join-Path $d 'qz.ico') -Force | Out-Null; )ps"
    R"ps(New-ItemProperty -Path $k -Name UninstallString -Value ('"'+(Join-Path $d 'Uninstall.exe')+'" /uninstall') -Force | Out-Null; )ps"
    R"ps(New-ItemProperty -Path $k -Name NoModify -PropertyType DWord -Value 1 -Force | Out-Null; )ps"
    R"ps(New-ItemProperty -Path $k -Name NoRepair -PropertyType DWord -Value 1 -Force | Out-Null;)ps";

// Every removal that fails is passed over: what is there goes.
const std::string_view removalscript =
    R"ps($ErrorActionPreference='SilentlyContinue'; )ps"
    R"ps($d=$env:QZ_INSTALL_DIR; )ps"
    R"ps($w=New-Object -ComObject WScript.Shell; )ps"
    R"ps(foreach($folder in @('Desktop','Programs')){Remove-Item -LiteralPath (Join-Path ($w.SpecialFolders.Item($folder)) 'QZ Cutting Optimization.lnk') -Force}; )ps"
    R"ps(Remove-Item 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\QZCuttingOptimization' -Force; )ps"
    R"ps(Remove-Item -LiteralPath (Join-Path $d 'QZ Cutting Optimization.exe'),(Join-Path $d 'qz.ico') -Force;)ps";

// Only the first argument counts and it must match exactly: "/Uninstall" or a later "/uninstall"
// leads to an install.
bool uninstalling(const std::vector<std::string>& args) {
  return !args.empty() && args[0] == "/uninstall";
}

// The files come before the script, whose shortcuts and registry entry point at them. The script
// takes its folder from QZ_INSTALL_DIR, not from dir, so the caller must set both to the same
// value, as main does.
std::string install(const std::string& dir) {
  using namespace win::platform;
  if (std::string e = mkdirs(dir, 0755); !e.empty())
    return e;
  // A running host holds its program file: that is what stops this step.
  if (std::string e = write(in(dir, "QZ Cutting Optimization.exe"), hostdata(), 0755); !e.empty())
    return "Önce çalışan QZ Cutting Optimization uygulamasını kapatın.\n" + e;
  if (std::string e = write(in(dir, "qz.ico"), icondata(), 0644); !e.empty())
    return e;
  // The setup program installs a copy of itself as the uninstaller; the argument in the registry
  // entry is what makes that copy remove instead of install.
  std::string own;
  if (std::string e = self(own); !e.empty())
    return e;
  if (std::string e = write(in(dir, "Uninstall.exe"), own, 0755); !e.empty())
    return e;
  // Collects what the script printed, errors included, since the exit status in e does not say
  // which statement failed.
  std::string output;
  if (std::string e = powershell(installscript, &output); !e.empty())
    return "Kurulum tamamlanamadı: " + e + "\n" + output;
  return "QZ CUTTING OPTIMIZATION V1.0 kuruldu. Masaüstündeki QZ simgesiyle açabilirsiniz.";
}

// How the removal went is not looked at: what could not be removed stays.
std::string uninstall() {
  // The script deletes the shortcuts, the registry key, the host program and the icon. It does not
  // name Uninstall.exe, so that file and its folder remain.
  powershell(removalscript, nullptr);
  return "QZ CUTTING OPTIMIZATION V1.0 kaldırıldı.";
}

} // namespace setup
