#pragma once

#include "items/targetset.h"

#include <QList>
#include <QString>
#include <QStringList>

// What OK in the target dialog does to the user's folder of target sets, worked out
// without touching it: which files to remove, move and write, in which order. The
// dialog runs the steps one by one and records each that succeeds, so that OK after a
// failure goes on from where it stopped.
namespace velmorquin {

// One set in the dialog's list, and what is known of its file.
struct TargetSetEntry
{
    TargetSet set; // for an unreadable file, its name alone
    bool builtIn = false;
    QString fileName; // the set's name on disk; empty while it has no file
    bool edited = false; // its values differ from its file's
    QString readProblem; // why its file could not be read; such a set is left as it is
    friend bool operator==(const TargetSetEntry &, const TargetSetEntry &) = default;
};

struct TargetSaveStep
{
    enum class Kind { Remove, Rename, Write };
    Kind kind = Kind::Write;
    qsizetype entry = -1; // Rename and Write: the entry in the list
    QString name; // Remove: the file's set name; Rename: the old name; Write: the set's name
    QString to; // Rename: the new name
    friend bool operator==(const TargetSaveStep &, const TargetSaveStep &) = default;
};

// The steps that leave the folder holding exactly the list's user sets, in order:
// first the files no set stands for any more are removed; a renamed set keeps its file
// (moved) where its new name is free and its values did not change; a set whose values
// changed is written anew, but over another set's present file only once that set has
// been written elsewhere, so that a failure halfway loses no set's last good file (only
// a ring of renames writes over one); last, the old names are removed. `onDisk` are the
// user's sets that have a file now.
QList<TargetSaveStep> targetSavePlan(QList<TargetSetEntry> entries, QStringList onDisk);

// What a step that succeeded changes in the list and in the files there are.
void applyTargetSaveStep(QList<TargetSetEntry> &entries, QStringList &onDisk, const TargetSaveStep &step);

} // namespace velmorquin
