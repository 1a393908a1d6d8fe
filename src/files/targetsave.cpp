#include "targetsave.h"

#include <algorithm>

namespace velmorquin {

namespace {

using Kind = TargetSaveStep::Kind;

// Records a step and what it changes, as if it succeeded.
struct Planner
{
    QList<TargetSetEntry> entries;
    QStringList onDisk;
    QList<TargetSaveStep> steps;

    void take(const TargetSaveStep &step)
    {
        steps.append(step);
        applyTargetSaveStep(entries, onDisk, step);
    }

    // Sets removed, and the old names of sets written under a new one. The file of an
    // unreadable set is kept as it is.
    void removeStale()
    {
        const QStringList names = onDisk;
        for (const QString &name : names) {
            const bool kept = std::any_of(entries.cbegin(), entries.cend(), [&](const TargetSetEntry &e) {
                return !e.builtIn && (e.set.name == name || e.fileName == name);
            });
            if (!kept)
                take({ Kind::Remove, -1, name, {} });
        }
    }

    void rename()
    {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const TargetSetEntry &e = entries[i];
            if (e.builtIn || e.fileName.isEmpty() || e.fileName == e.set.name)
                continue;
            // An unreadable set can only be moved; a readable one is written where moving
            // would need another set's file out of the way first.
            if (e.readProblem.isEmpty() && (e.edited || onDisk.contains(e.set.name)))
                continue;
            take({ Kind::Rename, i, e.fileName, e.set.name });
        }
    }

    void write()
    {
        const auto pending = [](const TargetSetEntry &e) {
            return !e.builtIn && e.readProblem.isEmpty() && (e.edited || e.fileName != e.set.name);
        };
        const auto overwrites = [this](qsizetype i) {
            for (qsizetype o = 0; o < entries.size(); ++o) {
                if (o != i && entries[o].fileName == entries[i].set.name)
                    return true;
            }
            return false;
        };
        bool ring = false;
        while (std::any_of(entries.cbegin(), entries.cend(), pending)) {
            bool wrote = false;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (!pending(entries[i]) || (!ring && overwrites(i)))
                    continue;
                take({ Kind::Write, i, entries[i].set.name, {} });
                wrote = true;
            }
            ring = !wrote;
        }
    }
};

} // namespace

QList<TargetSaveStep> targetSavePlan(QList<TargetSetEntry> entries, QStringList onDisk)
{
    Planner planner{ std::move(entries), std::move(onDisk), {} };
    planner.removeStale();
    planner.rename();
    planner.write();
    planner.removeStale();
    return planner.steps;
}

void applyTargetSaveStep(QList<TargetSetEntry> &entries, QStringList &onDisk, const TargetSaveStep &step)
{
    switch (step.kind) {
    case Kind::Remove:
        onDisk.removeAll(step.name);
        break;
    case Kind::Rename:
        onDisk.removeAll(step.name);
        onDisk.append(step.to);
        entries[step.entry].fileName = step.to;
        break;
    case Kind::Write: {
        TargetSetEntry &e = entries[step.entry];
        if (!onDisk.contains(e.set.name))
            onDisk.append(e.set.name);
        e.fileName = e.set.name;
        e.edited = false;
        break;
    }
    }
}

} // namespace velmorquin
