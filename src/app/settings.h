#pragma once

#include "app/json_io.h"
#include "app/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace leitkern {

// Folders derived from an instruction root. Computing them creates nothing on disk.
struct RootPaths {
    QString root;
    QString correction_dir;      // root/versionierung/leitkerne-korrekturen
    QString correction_history;  // .../korrekturen.json
    QString correction_config;   // .../config.json
    QString review_status_file;  // .../review_status.json
    QString correction_backups;  // .../backups
    QString correction_notes;    // .../notizen
};
RootPaths root_paths(const QString& root);

// APP_DIR, APPDATA_DIR, APP_CONFIG_DIR, APP_CONFIG_FILE as they are now.
QString APP_DIR();
QString APPDATA_DIR();
QString APP_CONFIG_DIR();
QString APP_CONFIG_FILE();

// The process-wide instruction root. Readers take the value at the moment of use.
const QString& ROOT();
bool ROOT_FROM_CLI();
void set_root_from_cli(bool value);
RootPaths current_paths();

// The settings object; a missing or damaged file reads as an empty object.
ordered_json read_app_config();
// Throws FileError when the settings cannot be written. A damaged settings file is first set
// aside ("config-defekt-{stamp}.json"), never overwritten.
void save_app_config(const QString& root);
// The configured root when there is one that is an existing folder (absence is no error).
std::optional<QString> path_from_config();

int instruction_root_score(const QString& folder);
QStringList candidate_dirs_from(const QString& path);
QStringList instruction_root_candidates();
QString selection_start_dir();

// Replaces ROOT (leading "~" expanded, nothing else). With save, stores it in the settings
// file; a failure to store leaves the new root in effect and is returned.
Result<void> set_instruction_root(const QString& path, bool save = true);

// Settles the first root of the run: configured root, else the start folder.
void initialize_root();

QString expand_user(const QString& path);

}  // namespace leitkern
