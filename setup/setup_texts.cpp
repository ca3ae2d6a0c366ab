/*
 * Builds the run's messages that embed a path or a library name by joining fixed texts around the
 * arguments. Nothing is inserted between the pieces, so callers supply any separator the path
 * needs.
 */
#include "setup/setup_texts.h"

namespace setup {

std::string MsgDataDirMissing(const std::string& dataDir) {
  // The "\r\r" pairs divide the message into its three parts.
  return "Chyba: adresář " + dataDir +
         " nastavený v INI souboru neexistuje nebo v současnosti není přístupný. Pokud se jedná o síťovou "
         "složku, zkontrolujte její dostupnost.\r\rUpozornění: program bude i přes tuto chybu nainstalován, "
         "nebude však provedena automatická integrace do ekonomického systému - některá nastavení v Money "
         "proto bude nutné provést manuálně.\r\rDoporučení: pokud je to možné, vyřešte problém s přístupem na "
         "zmíněnou složku a potom znovu spusťte instalaci tohoto programu.";
}

std::string MsgRegisterFailed(const std::string& library) {
  return "Nepodařilo se zaregistrovat knihovnu \"" + library +
         "\". Možná příčina: nedostatečná práva ve Windows. Instalace programu bude pokračovat, nebude však "
         "provedena integrace do Money. Doporučení: přihlaste se do Windows jako administrátor a spusťte znovu "
         "instalaci tohoto programu.";
}

std::string MsgCopyFailed(const std::string& source, const std::string& dest) {
  return "Při kopírování z " + source + " na " + dest + " došlo k chybě.";
}

std::string MsgOpenFailed(const std::string& tablePath) {
  // The table path is passed without an extension, and ".DAT" is appended here.
  return "Nastala chyba při otevírání databáze " + tablePath + ".DAT";
}

std::string MsgIndexFailed(const std::string& tablePath) {
  return "Nastala chyba při nastavení indexu v " + tablePath + ".DAT";
}

std::string MsgPostFailed(const std::string& dataDir, const std::string& fileName) {
  // dataDir and fileName are joined with nothing between them, so dataDir must already end with
  // its backslash.
  return "Nastala chyba při ukládání záznamu v databázi " + dataDir + fileName;
}

}  // namespace setup
