#include "cli/Commands.h"
#include "cli/FolderProblems.h"
#include "cli/FolderSession.h"
#include "cli/ModemJson.h"

Exit RunCheck(const Arguments& args, CommandIo& io) {
    FolderSession session(args);
    const std::vector<std::string> problems = FindFolderProblems(session.Load(), session.Folder());
    if (args.json) {
        io.out << JsonText({{"problems", problems}});
    } else if (problems.empty()) {
        io.out << "Проблем не найдено\n";
    } else {
        for (const std::string& problem : problems) io.out << problem << "\n";
    }
    return problems.empty() ? Exit::Done : Exit::Refused;
}
