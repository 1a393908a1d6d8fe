#pragma once

#include "form1controls.h"
#include "form1fixture.h"
#include "scripteddialogs.h"
#include "shell/form1.h"

#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace velmorquin {

// The base of a test class whose every function starts from a shown window in its
// input view, with scripted dialogs and a temporary folder of its own: its init() calls
// openWindow() and its cleanup() closeWindow().
class WindowTest : public QObject
{
protected:
    void openWindow()
    {
        m_dialogs.emplace();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_form = std::make_unique<Form1>();
        m_ui = std::make_unique<Form1Controls>(*m_form);
        QVERIFY(openInputView(*m_form));
    }

    void closeWindow()
    {
        m_ui.reset();
        m_form.reset();
        m_dir.reset();
        m_dialogs.reset();
    }

    // Command2 in the input view: the chart is drawn and the chart view is up.
    void draw()
    {
        QTest::mouseClick(m_ui->Command2, Qt::LeftButton);
        QCOMPARE(m_ui->Command2->text(), Form1::backCaption());
    }

    std::optional<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<Form1Controls> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace velmorquin
