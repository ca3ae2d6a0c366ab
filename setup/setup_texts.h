// Ostrel's own texts (Windows-1250, as every narrow literal of this tree):
// the dialog's captions, the progress text, the cancel question and the
// messages of the integration run.
#pragma once

#include <string>

namespace setup {

inline constexpr const char* kAppTitle = "Instalace";
inline constexpr const char* kWorkingCaption = "Pracuji...";
inline constexpr const char* kGroupCaption = "Umístění programu Money S3";
inline constexpr const char* kInfoText =
    "Aby mohl být doplněk integrován do Money, je nutné zadat umístění tohoto ekonomického systému. "
    "Níže uvedená složka byla zjištěna z poslední insta- lace, potvrďte ji tlačítkem [OK].";

inline constexpr const char* kCancelQuestion =
    "Pokud stornujete tento bod instalace, nebude provedena automatická integrace programu do Money! "
    "Opravdu chcete stornovat tuto operaci?";

inline constexpr const char* kWorkingText = "Probíhá integrace do ekonomického systému\rprosím čekejte...";

// The run's messages; the functions join their pieces exactly.
inline constexpr const char* kMsgFolderMissing =  // M1
    "Chyba: zadaný adresář neexistuje. Zadejte platné umístění programu Money S3.";
inline constexpr const char* kMsgNoMonS3Ini =  // M2
    "Chyba: v zadaném adresáři neexistuje soubor MonS3.ini - zadejte platné umístění programu Money S3.";
std::string MsgDataDirMissing(const std::string& dataDir);  // M3
inline constexpr const char* kMsgNoHostLibrary =  // M4
    "Upozornění: nebyla nalezena knihovna Mon2kdbe.dll pro přístup k Money - pravděpodobně na tomto počítači "
    "není tento ekonomický systém nainstalován. Instalace programu bude pokračovat, nebude však provedena "
    "integrace do Money.";
std::string MsgRegisterFailed(const std::string& library);                      // M5
std::string MsgCopyFailed(const std::string& source, const std::string& dest);  // M6
std::string MsgOpenFailed(const std::string& tablePath);                        // M7
std::string MsgIndexFailed(const std::string& tablePath);                       // M8
std::string MsgPostFailed(const std::string& dataDir, const std::string& fileName);  // M9

}  // namespace setup
