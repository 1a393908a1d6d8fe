#!/usr/bin/python3
"""Reads the window's tree as a screen reader does, over AT-SPI, from outside the
program: the frames' names, the draw button's description in both views and the
chart's description. Prints one line per finding; exits 0 when all hold, 1 when one
does not, 77 when the program never shows up on the bus."""
import sys
import time

import pyatspi


def find_app(name, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def by_name(app, name):
    return [n for n in walk(app) if n.name == name]


def wait_for(test, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if test():
            return True
        time.sleep(0.1)
    return test()


def main():
    app = find_app("Velmorquin", 30)
    if app is None:
        desktop = pyatspi.Registry.getDesktop(0)
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        print("skipped: the program never appeared on the accessibility bus; there: %r" % names)
        return 77
    failures = []

    def check(ok, what):
        print(("ok: " if ok else "FAILED: ") + what)
        if not ok:
            failures.append(what)

    for frame in ("入力欄", "グラフの設定", "数値ラベル", "項目ラベル"):
        check(len(by_name(app, frame)) == 1, "a frame named " + frame)

    chart = by_name(app, "グラフ")
    check(len(chart) == 1, "the chart is named グラフ")
    button = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "次へ >>"]
    check(len(button) == 1, "the draw button reads 次へ >>")
    if failures:
        return 1
    chart, button = chart[0], button[0]
    check(chart.description == "", "the chart has no description in the input view")
    check(button.description == "グラフを描画する", "the draw button says グラフを描画する")

    action = button.queryAction()
    action.doAction(0)
    drawn = wait_for(lambda: chart.description != "")
    lines = chart.description.split("\n")
    check(drawn and lines[0] == "平均搾乳日数 160 (100.0%)", "the chart's first line: " + repr(lines[0]))
    check(len(lines) == 8, "eight lines for eight items, no warning: %d" % len(lines))
    check(lines[4] == "平均空胎日数 100 (100.0%)", "row 5: " + repr(lines[4] if len(lines) > 4 else ""))
    check(wait_for(lambda: button.description == "入力画面に戻る"), "the back button says 入力画面に戻る")
    check(button.name == "<< 戻る", "its caption is << 戻る")

    action.doAction(0)
    check(wait_for(lambda: chart.description == ""), "the chart's description is gone in the input view")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
