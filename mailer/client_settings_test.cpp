/*
 * Tests the settings rules against in-memory fakes of the page and the INI file: the
 * number-to-choice mapping in both directions, how ApplySettings checks a stored choice and moves
 * the current client row, and that StoreSettings writes both keys whatever is checked. FakePage
 * holds a list of client names, a current index and the checked choice, and matches names without
 * regard to case as the page interface asks. FakeFile keeps MAIN's keys as text and expects every
 * call to name that section. Each case builds fresh fakes, so no state passes from one case to the
 * next.
 */
#include "mailer/client_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace mailer {
namespace {

// The page: a list of client names with a current row, and the radio buttons.
class FakePage : public TSettingsPage {
 public:
  std::vector<std::string> clients;
  // A value of -1 makes CurrentClientName return empty text, which is what the page interface
  // gives for an empty list.
  int current = -1;  // index into clients, -1 when none
  std::optional<TClientChoice> checked = TClientChoice::Automatic;

  std::optional<TClientChoice> CheckedChoice() const override { return checked; }
  void CheckChoice(std::optional<TClientChoice> choice) override { checked = choice; }
  // Scans from the top and stops at the first match. When nothing matches, current keeps its old
  // value; the Apply case with an unknown name relies on this, since it expects current to stay 1.
  bool LocateClient(const std::string& name) override {
    for (std::size_t i = 0; i < clients.size(); ++i) {
      if (Upper(clients[i]) == Upper(name)) {
        current = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }
  std::string CurrentClientName() override { return current < 0 ? "" : clients[current]; }

 private:
  // Upper-cases byte by byte. The cast to unsigned char keeps bytes above 127 inside the range
  // toupper accepts.
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
};

// The file: keys of MAIN as text, like an INI file holds them.
class FakeFile : public TSettingsFile {
 public:
  std::map<std::string, std::string> keys;

  // Works like an INI integer read: a missing key, or text that stoi rejects such as "abc", gives
  // def. That is why the "abc" case falls back to the default 2 and checks SystemMapi.
  int ReadInteger(const std::string& section, const std::string& key, int def) override {
    EXPECT_EQ(section, "MAIN");
    const auto it = keys.find(key);
    if (it == keys.end()) return def;
    try {
      return std::stoi(it->second);
    } catch (const std::exception&) {
      return def;
    }
  }
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    EXPECT_EQ(section, "MAIN");
    const auto it = keys.find(key);
    return it == keys.end() ? def : it->second;
  }
  // Stores the decimal text, so the Store test can compare plain strings such as "2".
  void WriteInteger(const std::string& section, const std::string& key, int value) override {
    WriteString(section, key, std::to_string(value));
  }
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    EXPECT_EQ(section, "MAIN");
    keys[key] = value;
  }
};

TEST(ClientSettings, ClientTypeNumbersMapToChoices) {
  EXPECT_EQ(ChoiceOfClientType(1), TClientChoice::Automatic);
  EXPECT_EQ(ChoiceOfClientType(2), TClientChoice::SystemMapi);
  EXPECT_EQ(ChoiceOfClientType(3), TClientChoice::SelectedClient);
  // A value outside 1..3, zero and negatives included, names no choice.
  for (int other : {0, 4, 5, -1}) EXPECT_EQ(ChoiceOfClientType(other), std::nullopt) << other;
  EXPECT_EQ(ClientTypeOfChoice(TClientChoice::Automatic), 1);
  EXPECT_EQ(ClientTypeOfChoice(TClientChoice::SystemMapi), 2);
  EXPECT_EQ(ClientTypeOfChoice(TClientChoice::SelectedClient), 3);
  // No checked button stores 1, the same number as Automatic. A page with nothing checked
  // therefore reads back as Automatic.
  EXPECT_EQ(ClientTypeOfChoice(std::nullopt), 1);
}

TEST(ClientSettings, ApplyChecksTheStoredChoiceAndMovesToTheNamedClient) {
  struct Case {
    std::map<std::string, std::string> keys;
    std::optional<TClientChoice> checked;
    int current;
  } cases[] = {
      // No file: the system library, the default client's row stays.
      {{}, TClientChoice::SystemMapi, 1},
      {{{"ClientType", "abc"}}, TClientChoice::SystemMapi, 1},
      {{{"ClientType", "1"}}, TClientChoice::Automatic, 1},
      {{{"ClientType", "3"}, {"ClientDirectName", "mozilla thunderbird"}}, TClientChoice::SelectedClient, 2},
      {{{"ClientType", "5"}, {"ClientDirectName", "Unknown"}}, std::nullopt, 1},
      // A client registered without a display name is no match for an
      // empty or missing saved name.
      {{{"ClientType", "3"}}, TClientChoice::SelectedClient, 1},
      {{{"ClientType", "3"}, {"ClientDirectName", ""}}, TClientChoice::SelectedClient, 1},
  };
  for (const Case& c : cases) {
    FakePage page;
    // The last client has an empty display name, and LocateClient("") would match it and move
    // current to 3. The empty-name and missing-name cases expect current to stay 1, which shows
    // that ApplySettings never asks for an empty name.
    page.clients = {"Outlook", "Fake Mail", "Mozilla Thunderbird", ""};
    page.current = 1;
    FakeFile file;
    file.keys = c.keys;
    ApplySettings(file, page);
    // Starting from current 1, only a successful locate moves the row. For example, "mozilla
    // thunderbird" matches index 2 because the comparison ignores case.
    EXPECT_EQ(page.checked, c.checked);
    EXPECT_EQ(page.current, c.current);
  }
}

TEST(ClientSettings, StoreWritesTheChoiceAndTheCurrentClientWhateverTheChoice) {
  FakePage page;
  page.clients = {"Outlook", "Fake Mail"};
  page.current = 1;
  page.checked = TClientChoice::SystemMapi;
  FakeFile file;
  StoreSettings(page, file);
  EXPECT_EQ(file.keys, (std::map<std::string, std::string>{{"ClientType", "2"}, {"ClientDirectName", "Fake Mail"}}));

  // A page with no clients and no checked button stores ClientType 1 and an empty name. The same
  // file object is reused, so both keys are overwritten rather than added.
  FakePage empty;
  empty.checked = std::nullopt;
  StoreSettings(empty, file);
  EXPECT_EQ(file.keys, (std::map<std::string, std::string>{{"ClientType", "1"}, {"ClientDirectName", ""}}));
}

}  // namespace
}  // namespace mailer
