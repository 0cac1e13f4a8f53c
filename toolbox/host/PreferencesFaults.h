// Faults the preferences store can be made to meet on its next saves, so that tests can show
// what a save does when the disk fails it without needing a full or broken disk.
#pragma once

namespace toolbox {

enum class PreferencesFault {
  None,
  Write,  // every write of the new file fails with ENOSPC (a full disk)
  Sync,   // its sync fails with EIO
};

// Set until set back to None.
void InjectPreferencesFault(PreferencesFault fault);

// How many damaged settings files are kept beside a domain's file ("Preferences.plist.damaged",
// then ".damaged.2" and on): none is ever replaced by a later one.
constexpr int kMaxDamagedCopies = 9;

}  // namespace toolbox
