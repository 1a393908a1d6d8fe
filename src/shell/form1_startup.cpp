#include "form1.h"

#include "items/appinfo.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace velmorquin {

void Form1::Form_Load()
{
    setWindowTitle(applicationTitle() + QStringLiteral("(年間管理情報)"));
    startupLayout();
    for (int i = 0; i < kItemCount; ++i)
        Text2[i]->setText(Text1[i]->text());
    vntItem = buildItemHeaders();
    show();
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
}

void Form1::mnuExit_Click()
{
    close();
}

} // namespace velmorquin
