#pragma once
#include <QString>
#include <vector>

class DbSession;

// The treatment items a registration category brings along (BM_GHXMDY), as the
// maintenance window "挂号带出诊疗项目对应" edits them: lines kept in memory with their state
// until the save writes them in one unit of work.
struct CategoryItemLine {
    enum State { Kept, Added, Changed };
    qint64 id = 0;  // XMDYID; 0 for a line not yet saved
    QString category, categoryName, item, itemName;
    QString use = QStringLiteral("1");  // SYBZ00: "1" 使用, "0" 停用, "2" 电子钱包
    QString remark;
    State state = Added;
};

// The lines in use or of the electronic wallet, by category and id.
std::vector<CategoryItemLine> ReadCategoryItems(DbSession& db);

// The first line whose category or item is blank: the warning ("挂号类别不能为空!" or
// "诊疗项目不能为空!") with its row and column (0 category, 1 item); empty when none.
struct MissingCell {
    QString warning;
    int row = -1, column = -1;
};
MissingCell CheckRequiredCells(const std::vector<CategoryItemLine>& lines);

// Writes the deletions, changes and new lines in one unit of work and commits. A line the
// table refuses as a second row of the same category and item ends the save rolled
// back: its index is returned. -1 when everything was written. Other database errors
// throw (the work rolled back).
int SaveCategoryItems(DbSession& db, const std::vector<CategoryItemLine>& lines, const std::vector<qint64>& deleted);
