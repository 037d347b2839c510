// The settings store: copies the operator's settings between INI files and the board object
// and the windows' persisted records ("Config.ini", user and decoder configuration files).
#pragma once

#include <string>

#include "StoreBinding.h"

class TVirelHWClass;

// Main thread only. Each operation opens the file, walks the key table and closes the file again;
// nothing is held open between calls. Loads never fail: a missing file, key or unreadable value,
// and a value outside its field's range, take the key's default. Saves write every key of the
// operation in one atomic file write; a failure is shown once through the message service
// ("Не удалось сохранить настройки в файл " + path + ": " + the system's reason) and leaves the
// file as it was.
class TStoregeClass {
  public:
    // Keeps the board object (not owned) and the window binding, then loads ExePath + "Config.ini".
    // The program binds every window (TStoreBinding::Complete); the keys of an object left null
    // are neither read nor written, so a file keeps what it holds for them.
    TStoregeClass(TVirelHWClass* VirelHWObject, const TStoreBinding& Windows);
    // Same, with another settings file in place of ExePath + "Config.ini".
    TStoregeClass(TVirelHWClass* VirelHWObject, const TStoreBinding& Windows, std::string ConfigFileName);
    // Saves to the settings file given at construction; never throws.
    ~TStoregeClass();

    TStoregeClass(const TStoregeClass&) = delete;
    TStoregeClass& operator=(const TStoregeClass&) = delete;

    // All 412 values of "Demodulator", "Options" and "Decoder".
    void LoadConfig(const std::string& FileName_ini);
    // Returns false when the file could not be written (already reported).
    bool SaveConfig(const std::string& FileName_ini);
    // The 101 decoder-chain values of "Decoder" (without the panorama's five).
    void LoadDecoderConfig(const std::string& FileName_ini);
    bool SaveDecoderConfig(const std::string& FileName_ini);

    // The settings file that construction loads and destruction saves.
    const std::string& ConfigFileName() const { return ConfigFile; }

  private:
    void Load(const std::string& FileName_ini, bool DecoderOnly);
    bool Save(const std::string& FileName_ini, bool DecoderOnly);

    TVirelHWClass* VirelHWCopy;
    TStoreBinding Windows;
    std::string ConfigFile;
};
