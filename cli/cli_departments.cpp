/*
 * Runs the department and kind commands. split separates the leading words (the subcommand and its
 * ID/NAME arguments) from the options that follow. Each branch checks the argument count and
 * throws CliUsageError before openForWriting, then calls one edit from the departments module.
 * status turns that call's success into exit status 0 or 1. The listing only opens the books and
 * prints DepartmentRows as CSV or as a table.
 */
#include "cli/cli_departments.h"

#include "books/core/context.h"
#include "cli/cli_output.h"
#include "cli/cli_support.h"
#include "settings/core/departments_edit.h"

namespace sora {

namespace {

// The leading arguments that are not options, and the options after them.
struct Split {
    // Leading arguments up to the first one that starts with "--".
    QStringList positional;
    // Everything from the first "--" argument on, including any later word that does not start
    // with "--".
    QStringList options;
};

// For example, ["rename","12","Shop","--short","S"] gives positional ["rename","12","Shop"] and
// options ["--short","S"].
Split split(const QStringList& args) {
    Split s;
    int i = 0;
    while (i < args.size() && !args.at(i).startsWith(QLatin1String("--")))
        s.positional << args.at(i++);
    s.options = args.mid(i);
    return s;
}

int number(const QString& text, const QString& what) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw CliUsageError(QStringLiteral("%1: not a number: %2").arg(what, text));
    return n;
}

void openForWriting(AppContext& ctx) {
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
}

// Maps an operation's success to exit status 0, and a refusal to 1.
int status(bool done) {
    return done ? 0 : 1;
}

} // namespace

int CliDepartments(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {}, {QStringLiteral("--csv")});
    CliOpenBooks(ctx);
    const bool csv = opt.has(QStringLiteral("--csv"));
    // The rows come with their header from DepartmentRows; the ten booleans line up with its ten
    // columns.
    const QVector<QStringList> rows = DepartmentRows(ctx, true);
    if (csv)
        WriteCsvRows(out, rows);
    else
        WriteTable(out, rows, {true, false, true, false, true, false, true, false, false, true});
    return 0;
}

int CliDepartment(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const Split s = split(args);
    // value(0) gives an empty string when no arguments are given, which falls through to the usage
    // error at the end.
    const QString sub = s.positional.value(0);
    if (sub == QLatin1String("add")) {
        if (s.positional.size() != 1)
            throw CliUsageError(QStringLiteral("department add takes options only"));
        const CliOptions opt(s.options,
                             {QStringLiteral("--kind"), QStringLiteral("--class"),
                              QStringLiteral("--group"), QStringLiteral("--group-name"),
                              QStringLiteral("--name"), QStringLiteral("--short")},
                             {});
        if (!opt.has(QStringLiteral("--kind")) || !opt.has(QStringLiteral("--name")))
            throw CliUsageError(QStringLiteral("department add needs --kind K and --name NAME"));
        const int kind = int(opt.number(QStringLiteral("--kind"), 0, 1, 99));
        const QString groupText = opt.value(QStringLiteral("--group"), QStringLiteral("0"));
        // "new" maps to kNewSubGroup, and any number below it is refused. The class check below
        // treats both 0 and new as group <= 0, so both need --class.
        const int group = groupText == QLatin1String("new")
                              ? kNewSubGroup
                              : number(groupText, QStringLiteral("--group"));
        if (group < kNewSubGroup)
            throw CliUsageError(QStringLiteral("--group: a group number, 0 or new"));
        if (group == kNewSubGroup && !opt.has(QStringLiteral("--group-name")))
            throw CliUsageError(QStringLiteral("--group new needs --group-name NAME"));
        if (group <= 0 && !opt.has(QStringLiteral("--class")))
            throw CliUsageError(QStringLiteral("--group 0 and --group new need --class C"));
        const QString name = opt.value(QStringLiteral("--name"));
        openForWriting(ctx);
        // The class is read only after the books are open, because an existing group's class comes
        // from the cached departments.
        int classNo = int(opt.number(QStringLiteral("--class"), 0, 0, 999));
        // The loop takes the class of the first department in the same kind and group, or accepts
        // the given class if one of them matches it. For example, --kind 1 --group 4 without
        // --class takes the class of the first kind-1 department in group 4. With no match,
        // classNo keeps its given value or 0.
        if (group > 0) {
            // An existing group: its class is the class of its departments.
            for (const BumonData_r& d : ctx.cache.departments)
                if (d.SubNo == group && d.BumonBetu == kind &&
                    (classNo == 0 || classNo == d.BumonSyukeySyu)) {
                    classNo = d.BumonSyukeySyu;
                    break;
                }
        }
        // The short name defaults to the name, and the group name is empty unless given. An id of
        // 0 means the operation refused.
        const int id =
            AddDepartment(ctx, kind, classNo, group, opt.value(QStringLiteral("--group-name")),
                          name, opt.value(QStringLiteral("--short"), name));
        if (id == 0)
            return 1;
        out << "added department " << id << "\n";
        return 0;
    }
    if (sub == QLatin1String("rename")) {
        const CliOptions opt(s.options, {QStringLiteral("--short")}, {});
        // "rename ID" alone is accepted only with --short; a third word is the new name.
        if (s.positional.size() < 2 || s.positional.size() > 3 ||
            (s.positional.size() == 2 && !opt.has(QStringLiteral("--short"))))
            throw CliUsageError(QStringLiteral("department rename ID [NAME] [--short TEXT]"));
        const int id = number(s.positional.at(1), QStringLiteral("ID"));
        openForWriting(ctx);
        // The name is changed before the short name. If the short name is then refused, the status
        // is 1 but the new name has already been stored.
        if (s.positional.size() == 3 && !RenameDepartment(ctx, id, s.positional.at(2)))
            return 1;
        if (opt.has(QStringLiteral("--short")) &&
            !SetDepartmentShortName(ctx, id, opt.value(QStringLiteral("--short"))))
            return 1;
        return 0;
    }
    if (sub == QLatin1String("rename-group")) {
        // opt is never read; it is only built over the options left after split.
        const CliOptions opt(s.options, {}, {});
        if (s.positional.size() != 3)
            throw CliUsageError(QStringLiteral("department rename-group G NAME"));
        const int group = number(s.positional.at(1), QStringLiteral("G"));
        openForWriting(ctx);
        return status(RenameSubGroup(ctx, group, s.positional.at(2)));
    }
    if (sub == QLatin1String("show")) {
        const CliOptions opt(s.options, {}, {});
        // value(2) is empty when the state word is missing, so the on/off test also catches a
        // short argument list.
        const QString onOff = s.positional.value(2);
        if (s.positional.size() != 3 ||
            (onOff != QLatin1String("on") && onOff != QLatin1String("off")))
            throw CliUsageError(QStringLiteral("department show ID on|off"));
        const int id = number(s.positional.at(1), QStringLiteral("ID"));
        openForWriting(ctx);
        return status(SetDepartmentShown(ctx, id, onOff == QLatin1String("on")));
    }
    if (sub == QLatin1String("delete")) {
        const CliOptions opt(s.options, {}, {});
        if (s.positional.size() != 2)
            throw CliUsageError(QStringLiteral("department delete ID"));
        const int id = number(s.positional.at(1), QStringLiteral("ID"));
        openForWriting(ctx);
        return status(DeleteDepartment(ctx, id));
    }
    throw CliUsageError(
        QStringLiteral("department add|rename|rename-group|show|delete (see soramame-cli help)"));
}

int CliKind(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const Split s = split(args);
    const QString sub = s.positional.value(0);
    if (sub == QLatin1String("add")) {
        const CliOptions opt(s.options, {QStringLiteral("--title")}, {});
        if (s.positional.size() != 2)
            throw CliUsageError(QStringLiteral("kind add NAME [--title TEXT]"));
        const QString name = s.positional.at(1);
        openForWriting(ctx);
        // The title defaults to the name.
        if (!AddKind(ctx, name, opt.value(QStringLiteral("--title"), name)))
            return 1;
        // The printed number is the kind count after the add, reported as the new kind's number.
        out << "added kind " << ctx.cache.kinds.size() << "\n";
        return 0;
    }
    if (sub == QLatin1String("rename")) {
        const CliOptions opt(s.options, {QStringLiteral("--title")}, {});
        // As with department rename, "kind rename K" alone needs --title. The name is applied
        // before the title.
        if (s.positional.size() < 2 || s.positional.size() > 3 ||
            (s.positional.size() == 2 && !opt.has(QStringLiteral("--title"))))
            throw CliUsageError(QStringLiteral("kind rename K [NAME] [--title TEXT]"));
        const int kind = number(s.positional.at(1), QStringLiteral("K"));
        openForWriting(ctx);
        if (s.positional.size() == 3 && !RenameKind(ctx, kind, s.positional.at(2)))
            return 1;
        if (opt.has(QStringLiteral("--title")) &&
            !SetKindTitle(ctx, kind, opt.value(QStringLiteral("--title"))))
            return 1;
        return 0;
    }
    if (sub == QLatin1String("delete")) {
        const CliOptions opt(s.options, {}, {});
        if (s.positional.size() != 2)
            throw CliUsageError(QStringLiteral("kind delete K"));
        const int kind = number(s.positional.at(1), QStringLiteral("K"));
        openForWriting(ctx);
        return status(DeleteKind(ctx, kind));
    }
    throw CliUsageError(QStringLiteral("kind add|rename|delete (see soramame-cli help)"));
}

} // namespace sora
