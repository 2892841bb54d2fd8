#!/usr/bin/env python3
"""The web page's speed and size, from headless Chromium, written to bench/web.md.

Usage: web_bench.py WEB_BUILD [LOADS]

Load to first chart: from the start of the navigation to the chart put on
the canvas (and to the frame after it, the page laid out and painted), over
fresh loads with the example motor in the fragment, of pmdc.html from
file:// and of hosted/pmdc.html from a server on the loopback address; the
baseline is the same navigation to an empty page beside each, timed in the
same run; of the load, the part to the core module compiled and made, and
the part from there to the first motor solved and drawn. Each load is in a
new tab, as a user opens a link or the file: Chromium gives it a renderer
of its own, which has compiled none of the module's functions yet. A load
again in the same tab, as a reload is, may reuse the renderer and the code
it compiled (from file:// it does), and is shown apart. The kinds of load
take turns, round by round. Redraw: one value
changed, the fields read, the motor solved, the chart drawn and put on the
canvas. Size: each file as gzip -9 sends it.
"""
import datetime
import gzip
import os
import pathlib
import statistics
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
from headless import chromium, serve  # noqa: E402 (beside the test that shares it)


BUILD = pathlib.Path(sys.argv[1]).resolve()
LOADS = int(sys.argv[2]) if len(sys.argv) > 2 else 25
COLD = 7  # first loads, each in a browser of its own
OUT = pathlib.Path(__file__).resolve().parent / "web.md"


def wait_for(driver, script):
    end = time.time() + 20
    while time.time() < end:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.005)
    raise RuntimeError("timed out: " + script)


def mark(driver, name):
    return driver.execute_script(f"return performance.getEntriesByName('{name}')[0].startTime")


# The next load in a new tab, the old one closed.
def new_tab(driver):
    old = driver.current_window_handle
    driver.switch_to.new_window("tab")
    tab = driver.current_window_handle
    driver.switch_to.window(old)
    driver.close()
    driver.switch_to.window(tab)


# One load of the example motor, with the empty page before it, each in
# a new tab or, again, in the same tab: the first chart, the baseline, the
# painted frame, the module made and the part from there to the chart.
def one_load(driver, page, empty, same_tab):
    for url in (empty, page + "#VS=12&KE=5&FS=2&FD=0.5&RC=2"):
        if same_tab:
            driver.get("about:blank")
        else:
            new_tab(driver)
        driver.get(url)
        if url == empty:
            baseline = wait_for(driver, "const m = performance.getEntriesByName('done')[0];"
                                        "return m && m.startTime")
    frame = wait_for(driver, "const m = performance.getEntriesByName('pmdc-first-frame')[0];"
                             "return m && m.startTime")
    first, module = mark(driver, "pmdc-first-chart"), mark(driver, "pmdc-module-ready")
    return first, baseline, frame, module, first - module


# Each kind of load once a round, so that a change in the machine's load
# falls on all of them: the file's loads, a new tab and then the same tab
# again, before the hosted page's in one round and after it in the next.
# The medians of each kind.
def first_charts(driver, single, hosted, loads):
    kinds = {"single": (*single, False), "single again": (*single, True), "hosted": (*hosted, False)}
    rows = {kind: [] for kind in kinds}
    for i in range(loads):
        order = ("single", "single again", "hosted") if i % 2 == 0 else ("hosted", "single", "single again")
        for kind in order:
            rows[kind].append(one_load(driver, *kinds[kind]))
    return [[statistics.median(column) for column in zip(*rows[kind])] for kind in kinds]


# A user's first visit: the first navigation of a new browser, which has
# nothing of the page cached or compiled; each baseline in a browser too.
def cold_first_chart(scratch, page, empty):
    first, baseline = [], []
    for i in range(COLD):
        for url, out, script in ((empty, baseline, "performance.getEntriesByName('done')[0]"),
                                 (page + "#VS=12&KE=5&FS=2&FD=0.5&RC=2", first,
                                  "performance.getEntriesByName('pmdc-first-chart')[0]")):
            driver = chromium(f"{scratch}/cold-{i}-{len(out)}-{url.startswith('http')}")
            try:
                driver.get(url)
                out.append(wait_for(driver, f"const m = {script}; return m && m.startTime"))
            finally:
                driver.quit()
    return statistics.median(first), statistics.median(baseline)


def gz(path):
    return len(gzip.compress(path.read_bytes(), 9))


def main():
    with tempfile.TemporaryDirectory() as scratch:
        empty = pathlib.Path(scratch) / "empty.html"
        empty.write_text("<!DOCTYPE html><title>empty</title><script>performance.mark('done')</script>")
        (BUILD / "hosted" / "empty.html").write_text(empty.read_text())
        driver = chromium(scratch + "/profile")
        server = serve(BUILD / "hosted")
        redraw = []
        try:
            root = f"http://127.0.0.1:{server.server_address[1]}/"
            single, single_again, hosted = first_charts(
                driver, ((BUILD / "pmdc.html").as_uri(), empty.as_uri()),
                (root + "pmdc.html", root + "empty.html"), LOADS)
            one_load(driver, root + "pmdc.html", root + "empty.html", False)  # the page redrawn below
            for i in range(LOADS * 4):
                redraw.append(driver.execute_script("""
                    const f = document.getElementById('VS');
                    f.value = arguments[0];
                    const t = performance.now();
                    f.dispatchEvent(new Event('input', {bubbles: true}));
                    const ms = performance.now() - t;
                    return document.body.dataset.state === 'drawn' ? ms : null;""",
                    str(12 + (i % 7) * 0.5)))
            driver.quit()
            driver = None
            single_cold = cold_first_chart(scratch, (BUILD / "pmdc.html").as_uri(), empty.as_uri())
            hosted_cold = cold_first_chart(scratch, root + "pmdc.html", root + "empty.html")
        finally:
            if driver:
                driver.quit()
            server.shutdown()
            (BUILD / "hosted" / "empty.html").unlink()
    if None in redraw:
        raise RuntimeError("a redraw drew no chart")
    core = [BUILD / "hosted" / n for n in ("pmdc.html", "pmdc.js", "pmdc.wasm")]
    full = [BUILD / "hosted" / n for n in ("pmdc-full.js", "pmdc-full.wasm")]
    version = os.popen("chromium --version 2>/dev/null").read().strip() or "chromium"
    lines = [
        "# The web page: speed and size",
        "",
        f"Written by `bench/web_bench.py` ({datetime.date.today()}, {version}, headless, "
        f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f} at the end); medians of "
        f"{LOADS} fresh loads each in a new tab of one browser, {COLD} first loads each in a browser of its "
        f"own, and {len(redraw)} redraws.",
        "",
        "| measure | median | aim |",
        "| --- | --- | --- |",
        f"| load to the first chart, pmdc.html from file:// | {single[0]:.1f} ms | 30 ms |",
        f"| of it, the load to the core module compiled and made | {single[3]:.1f} ms | |",
        f"| of it, from the module made to the first chart drawn | {single[4]:.1f} ms | |",
        f"| load to the frame after the first chart, painted | {single[2]:.1f} ms | |",
        f"| an empty page from file://, the baseline | {single[1]:.1f} ms | |",
        f"| load to the first chart, pmdc.html from file:// again in the same tab | {single_again[0]:.1f} ms | |",
        f"| of it, from the module made to the first chart drawn | {single_again[4]:.1f} ms | |",
        f"| load to the first chart, hosted/ from a server on 127.0.0.1 | {hosted[0]:.1f} ms | 30 ms |",
        f"| of it, the load to the core module compiled and made | {hosted[3]:.1f} ms | |",
        f"| of it, from the module made to the first chart drawn | {hosted[4]:.1f} ms | |",
        f"| load to the frame after the first chart, painted | {hosted[2]:.1f} ms | |",
        f"| an empty page from that server, the baseline | {hosted[1]:.1f} ms | |",
        f"| first load in a new browser to the first chart, pmdc.html from file:// | {single_cold[0]:.1f} ms | |",
        f"| a new browser's first load of the empty page from file:// | {single_cold[1]:.1f} ms | |",
        f"| first load in a new browser to the first chart, hosted/ | {hosted_cold[0]:.1f} ms | |",
        f"| a new browser's first load of the empty page from that server | {hosted_cold[1]:.1f} ms | |",
        f"| one redraw after a value changes | {statistics.median(redraw):.2f} ms | 5 ms |",
        f"| pmdc.html, one file with both modules, gzipped | {gz(BUILD / 'pmdc.html') / 1024:.1f} KB | 60 KB |",
        f"| hosted/ as loaded (page, script, WebAssembly), gzipped | {sum(gz(p) for p in core) / 1024:.1f} KB | 60 KB |",
        f"| hosted/ description and data file readers, loaded when asked, gzipped | {sum(gz(p) for p in full) / 1024:.1f} KB | |",
        "",
    ]
    OUT.write_text("\n".join(lines))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
