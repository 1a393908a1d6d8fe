/*
 * Looks up the widgets and actions of a Form1 by object name and keeps plain pointers to them, so
 * that tests can read and drive the window directly. The lookups run while the object is built,
 * single controls first and the indexed text fields after them, and they all end in one template
 * that aborts on a miss. The pointers belong to the form, which must therefore outlive this
 * object.
 */
#pragma once

#include "items/itemtable.h"
#include "shell/form1.h"
#include "shell/picturebox.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace velmorquin {

// A window's controls, found once by the names they carry on screen. A name that is
// missing stops the test at once rather than failing later on a null pointer.
struct Form1Controls
{
private:
    // First, so that it is set before the members below look for their controls.
    const Form1 &m_form;

public:
    // The form must already have its controls: they are looked up here once, and one made later or
    // replaced is not noticed.
    explicit Form1Controls(const Form1 &form)
        : m_form(form)
    {
        for (int i = 0; i < kItemCount; ++i) {
            Text1[i] = item<QLineEdit>("Text1", i);
            Text2[i] = item<QLineEdit>("Text2", i);
            Text7[i] = item<QLineEdit>("Text7", i);
        }
    }

    // Null until the constructor's body fills them, which happens after the initialisers of all
    // the members below have run.
    std::array<QLineEdit *, kItemCount> Text1{};
    std::array<QLineEdit *, kItemCount> Text2{};
    std::array<QLineEdit *, kItemCount> Text7{};
    QLineEdit *Text3 = find<QLineEdit>("Text3");
    QLineEdit *Text4 = find<QLineEdit>("Text4");
    QLineEdit *Text8 = find<QLineEdit>("Text8");
    QCheckBox *Check2 = find<QCheckBox>("Check2");
    QRadioButton *Option1 = find<QRadioButton>("Option1");
    QRadioButton *Option2 = find<QRadioButton>("Option2");
    QRadioButton *Option3 = find<QRadioButton>("Option3");
    QRadioButton *Option4 = find<QRadioButton>("Option4");
    QPushButton *Command2 = find<QPushButton>("Command2");
    PictureBox *Picture1 = find<PictureBox>("Picture1");
    QGroupBox *Frame1 = find<QGroupBox>("Frame1");
    QGroupBox *Frame2 = find<QGroupBox>("Frame2");
    // Asked for as a plain QWidget, so a widget of any class with this name matches.
    QWidget *Frame3 = find<QWidget>("Frame3");
    QWidget *Frame4 = find<QWidget>("Frame4");
    QLabel *Label12 = find<QLabel>("Label12");
    QLabel *Label13 = find<QLabel>("Label13");
    QLabel *Label14 = find<QLabel>("Label14");
    QFrame *Line1 = find<QFrame>("Line1");
    QFrame *Line3 = find<QFrame>("Line3");

    QMenu *mnuFile = find<QMenu>("mnuFile");
    QAction *mnuAveOpen = find<QAction>("mnuAveOpen");
    QAction *mnuAveSave = find<QAction>("mnuAveSave");
    QAction *mnuPicSave = find<QAction>("mnuPicSave");
    QAction *mnuPicPrint = find<QAction>("mnuPicPrint");
    QAction *mnuExit = find<QAction>("mnuExit");
    QAction *mnuPicPreview = find<QAction>("mnuPicPreview");
    QAction *mnuPicCopy = find<QAction>("mnuPicCopy");
    QAction *mnuReportPdf = find<QAction>("mnuReportPdf");
    QAction *mnuReportPrint = find<QAction>("mnuReportPrint");
    QAction *mnuShowAbout = find<QAction>("mnuShowAbout");

    // The File menu item that saves the chart in `format`: mnuPicSave for BMP.
    QAction *saveAction(ChartFormat format) const { return find<QAction>(Form1::saveActionName(format)); }

private:
    template <class T> T *find(const QString &name) const
    {
        // Searches the whole tree below the form, not just its direct children, and needs both the
        // name and the type to match: a QLabel named Text3 would not be found as a QLineEdit.
        T *found = m_form.findChild<T *>(name);
        if (!found)
            qFatal("Form1 has no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }
    template <class T> T *find(const char *name) const { return find<T>(QString::fromLatin1(name)); }
    template <class T> T *item(const char *array, int i) const
    {
        // Builds the name of one array element: "Text1" and 3 give "Text1_3".
        return find<T>(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i));
    }
};

} // namespace velmorquin
