#include "shell/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    velmorquin::Form1 form;
    form.Form_Load();
    return app.exec();
}
