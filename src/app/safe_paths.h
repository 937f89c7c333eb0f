#pragma once

#include <QString>

// Path tests that keep the correction store inside its folders. A history file can be edited
// by hand, so every path read from it is checked here before anything is read, written or
// deleted.
namespace leitkern {

// Absolute, "." and ".." resolved, "/" separators. Links are not resolved.
QString clean_absolute(const QString& path);

// True when `path` lies strictly below `folder` (both cleaned; case-insensitive on Windows).
bool is_inside(const QString& path, const QString& folder);

// The "/"-separated path of `path` below `folder`; empty when it is not inside.
QString relative_inside(const QString& path, const QString& folder);

// True when an existing component of `path` below `folder` is a symbolic link (or a junction
// or shortcut on Windows), or when `path` is not inside `folder` at all. Such a path may lead
// anywhere. `path` itself is tested too unless `include_last` is false.
bool passes_through_link(const QString& path, const QString& folder, bool include_last = true);

// The path text of `path` as a full path: a relative path (a root given relative to the
// working folder) is made absolute against the working folder, without resolving links;
// an absolute path is returned as it is. The history outlives the working folder of the
// run that wrote it, so the paths it records must not depend on it.
QString full_path_text(const QString& path);

// Throws FileError unless `path` lies inside `root` without passing through a link below
// the root, itself included (a dangling link too). Every path the program writes below a
// root goes through this first, so a planted link can never send a write elsewhere.
void ensure_no_link(const QString& path, const QString& root);

// Deletes the folder and everything in it without ever following a link: a link is removed
// as the link itself. Failures are ignored, so parts may remain.
void remove_tree_no_follow(const QString& folder);

}  // namespace leitkern
