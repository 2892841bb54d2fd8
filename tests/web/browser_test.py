#!/usr/bin/env python3
"""The web page in headless Chromium, from file://, against the native program.

Usage: browser_test.py PMDC PAGE WORKDIR

The canvas is read back and compared, pixel for pixel, with the PNG the
native program writes for the same motor (PMDC_SCREENSHOT); refused values
must show the program's own lines beside their fields; downloads must hold
the bytes the native program writes, or bytes worked out by hand.
"""
import base64
import os
import pathlib
import subprocess
import sys
import time

from headless import chromium, serve
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PMDC, PAGE, WORK = sys.argv[1], pathlib.Path(sys.argv[2]).resolve(), pathlib.Path(sys.argv[3])
DOWNLOADS = WORK / "downloads"
WORKED = "12\n5\n2\n0.5\n2\n"
results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(("ok    " if ok else "FAIL  ") + name + ("" if ok else ": " + detail), flush=True)


def native_run(data_file, answers, *options, name="motor.dat"):
    """The native program on a data file, with console answers; its screenshot."""
    (WORK / name).write_text(data_file)
    shot = WORK / "native.png"
    env = dict(os.environ, PMDC_DISPLAY="none", PMDC_SCREENSHOT=str(shot))
    subprocess.run([PMDC, *options, str(WORK / name)], input=answers.encode(), env=env, cwd=WORK,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=60)
    return shot.read_bytes()


def native_output(text, name, *options, answers="x\n"):
    """The native program's standard output and error for a motor file."""
    (WORK / name).write_bytes(text if isinstance(text, bytes) else text.encode())
    env = dict(os.environ, PMDC_DISPLAY="none")
    run = subprocess.run([PMDC, *options, str(WORK / name)], input=answers.encode(), env=env, cwd=WORK,
                         capture_output=True, check=True, timeout=60)
    return run.stdout.decode(), run.stderr.decode()


def browser():
    driver = chromium(WORK / "profile", "--window-size=1400,1200")
    DOWNLOADS.mkdir(exist_ok=True)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(DOWNLOADS)})
    return driver


def open_page(driver, fragment="", page=None):
    driver.get((page or PAGE.as_uri()) + ("#" + fragment if fragment else ""))
    wait_for(driver, "return document.body.dataset.state !== undefined")


def wait_for(driver, script, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if driver.execute_script(script):
            return True
        time.sleep(0.02)
    return False


# Differing pixels between the chart's canvas and a PNG, decoded by the browser.
COMPARE = """
const done = arguments[arguments.length - 1];
const image = new Image();
image.onload = () => {
  const c = document.createElement('canvas'); c.width = 640; c.height = 480;
  const g = c.getContext('2d'); g.drawImage(image, 0, 0);
  const want = g.getImageData(0, 0, 640, 480).data;
  const got = document.getElementById('chart').getContext('2d').getImageData(0, 0, 640, 480).data;
  let differ = 0;
  for (let i = 0; i < want.length; i += 4)
    if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) differ++;
  done(differ);
};
image.onerror = () => done(-1);
image.src = 'data:image/png;base64,' + arguments[0];
"""


def differing_pixels(driver, png):
    return driver.execute_async_script(COMPARE, base64.b64encode(png).decode())


def chart_drawn(driver):
    return wait_for(driver, "return document.body.dataset.state === 'drawn'")


def type_motor(driver, values):
    for key, text in values.items():
        field = driver.find_element(By.ID, key)
        field.clear()
        field.send_keys(text)


def refusal(driver, key):
    return driver.find_element(By.ID, key + "-refusal").text


def downloaded(name, seconds=10):
    path = DOWNLOADS / name
    end = time.time() + seconds
    while time.time() < end:
        if path.exists() and not list(DOWNLOADS.glob("*.crdownload")):
            return path.read_bytes()
        time.sleep(0.05)
    return None


# coreless-12v.toml with two listed values far from the model's and a key
# the reader does not know.
def check_datasheet(driver):
    examples = pathlib.Path(__file__).resolve().parents[2] / "examples"
    text = (examples / "coreless-12v.toml").read_text().replace('"8140 rpm"', '"7000 rpm"')
    text += 'max_output_power = "20 W"\ncolour = "red"\n'
    report, warnings = native_output(text, "checked.toml", "--report", "--no-chart")
    native_run(text, "x\n", "--json", str(WORK / "native.json"), name="checked.toml")
    open_page(driver)
    driver.find_element(By.ID, "motor-file").send_keys(str(WORK / "checked.toml"))
    chart_drawn(driver)
    rows = driver.execute_script("""
        return Array.from(document.querySelectorAll('#check tbody tr'),
                          (tr) => Array.from(tr.cells, (td) => td.textContent));""")
    # The page's rows laid out as the report lays them out.
    laid_out = [f"  {r[0]:<28}{r[2]:>9} {r[3]:<12}{r[4]:>9} {r[5]:<12}{r[6]:>9}{'  !' if r[7] else ''}".rstrip()
                for r in rows]
    lines = report.splitlines()
    wanted = lines[lines.index(next(l for l in lines if l.startswith("Datasheet check"))) + 1:]
    check("the datasheet check's rows are the report's", laid_out == wanted and len(rows) == 9,
          f"{laid_out} against {wanted}")
    shown = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#warnings li")]
    native = [line.split(": warning: ", 1)[1] for line in warnings.splitlines() if ": warning: " in line]
    check("the check's warnings and the reader's are shown beside the description",
          shown == native and len(shown) == 3, f"{shown} against {native}")
    driver.find_element(By.ID, "json").click()
    check("the JSON download is the native --json file, the check included",
          downloaded("pmdc.json") == (WORK / "native.json").read_bytes())


# A data file with a refused line (the next one is taken for the same
# value), CR LF line ends and the end-of-file mark before junk.
DATA_FILE = b"12\r\n-5\r\n5\r\n2\r\n0.5\r\n2\r\n\x1a9\r\n"


def open_data_files(driver):
    open_page(driver, "voltage=1%20V")
    (WORK / "refused.dat").write_bytes(DATA_FILE)
    driver.find_element(By.ID, "motor-file").send_keys(str(WORK / "refused.dat"))
    check("an opened data file is drawn", chart_drawn(driver))
    values = driver.execute_script("return ['VS','KE','KT','FS','FD','RC'].map((k) => document.getElementById(k).value)")
    check("its fields hold the lines the program takes", values == ["12", "5", "", "2", "0.5", "2"], str(values))
    transcript, _ = native_output(DATA_FILE, "refused.dat")
    bells = [line.lstrip("\a") for line in transcript.splitlines() if line.startswith("\a")]
    notes = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#file-notes li")]
    check("its refused line is listed in the program's words",
          notes == ["refused.dat, line 2: " + bells[0]] and len(bells) == 1, f"{notes} against {bells}")
    differ = differing_pixels(driver, native_run(DATA_FILE.decode(), "x\n", name="refused.dat"))
    check("the data file's canvas is the native screenshot", differ == 0, f"{differ} pixels differ")

    # KE zero, then blank: KT is read; the file ends before RC, which the
    # program then asks for at the console and the page leaves blank.
    short = b"12\n0\n\n6.76\n2\n0.5\n"
    (WORK / "short.dat").write_bytes(short)
    driver.find_element(By.ID, "motor-file").send_keys(str(WORK / "short.dat"))
    wait_for(driver, "return document.getElementById('KT').value === '6.76'")
    values = driver.execute_script("return ['VS','KE','KT','FS','FD','RC'].map((k) => document.getElementById(k).value)")
    notes = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#file-notes li")]
    transcript, _ = native_output(short, "short.dat", answers="2\nx\n")
    bells = [line.split("\a")[-1] for line in transcript.splitlines() if "\a" in line]
    check("a short data file fills what it holds and says where it ends",
          values == ["12", "", "6.76", "2", "0.5", ""] and notes ==
          ["short.dat, line 2: " + bells[0], "short.dat ends before RC: it and the values after it are blank here, "
           "to give or to solve."], f"{values} {notes}")
    type_motor(driver, {"RC": "2"})
    check("with the rest typed it is drawn", chart_drawn(driver))
    differ = differing_pixels(driver, native_run(short.decode(), "2\nx\n", name="short.dat"))
    check("as the program draws the file with the rest answered", differ == 0, f"{differ} pixels differ")


# A data file dropped on the page is read as one opened.
def drop_data_file(driver):
    open_page(driver)
    driver.execute_script("""
        const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
        const data = new DataTransfer();
        data.items.add(new File([bytes], 'dropped.dat'));
        document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true}));""",
        base64.b64encode(DATA_FILE).decode())
    check("a dropped data file is drawn as an opened one", chart_drawn(driver)
          and [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#file-notes li")]
          == ["dropped.dat, line 2: Enter a positive number."])


# Quotes and backslashes in a value typed in SI reach the description
# reader as typed: refused beside the field, never dropped.
def check_si_escaping(driver):
    rest = "&terminal_resistance=1.2%20Ohm&back_emf_constant=7.5%20V%2Fkrpm&friction_torque=10%20mN*m"
    for typed, fragment in (('1\\2 V', "1%5C2%20V"), ('24 V"', "24%20V%22")):
        open_page(driver, "voltage=" + fragment + rest)
        wait_for(driver, "return document.getElementById('voltage-refusal').textContent !== ''")
        shown = refusal(driver, "voltage")
        check(f"a typed value {typed} is refused beside its field, not read without the character",
              shown.startswith("voltage: ") and "does not read as a unit" in shown
              and driver.execute_script("return document.body.dataset.state") == "waiting", shown)


def main():
    driver = browser()
    driver.set_script_timeout(20)
    try:
        worked = native_run(WORKED, "x\n")
        open_page(driver, "VS=12&KE=5&FS=2&FD=0.5&RC=2")
        check("the fragment's motor is drawn", chart_drawn(driver))
        differ = differing_pixels(driver, worked)
        check("the canvas is the native screenshot", differ == 0, f"{differ} pixels differ")
        # The report, asked for after the first chart: each row's name, what,
        # source and program-unit value as the native report's line begins.
        report, _ = native_output(WORKED, "worked.dat", "--report", "--no-chart")
        for table, heading in (("parameters", "Motor parameters"), ("envelope", "Operating envelope")):
            rows = driver.execute_script(f"""
                return Array.from(document.querySelectorAll('#{table} tbody tr'),
                                  (tr) => Array.from(tr.cells, (td) => td.textContent));""")
            lines = report.split(heading, 1)[1].split("\n\n", 1)[0].splitlines()[1:]
            wanted = [line.split() for line in lines if line[2:3] != " "]
            shown = [" ".join(r[:-2]).split() for r in rows]
            check(f"the {table} table is the native report's",
                  len(rows) == len(wanted) > 5 and all(w[:len(r)] == r for r, w in zip(shown, wanted)),
                  f"{shown} against {wanted}")

        # The operating point under the pointer: column 260 is 3 A on this chart.
        driver.execute_script("""
            const c = document.getElementById('chart'), r = c.getBoundingClientRect();
            const f = c.clientWidth / 640;
            c.dispatchEvent(new MouseEvent('mousemove', {clientX: r.left + 260.5 * f, clientY: r.top + 200}));""")
        readout = driver.find_element(By.ID, "readout").text
        check("the read-out names the point under the pointer",
              readout.startswith("3 A, 1200 RPM, 17.686 In*Oz"), readout)

        # S downloads the data file: the five values, each a 23-character field.
        driver.find_element(By.TAG_NAME, "body").send_keys("s")
        saved = downloaded("Quenvali.Dat")
        check("S saves the data file", saved == (b" 1.20000000000000E+0001\r\n 5.00000000000000E+0000\r\n"
                                                 b" 2.00000000000000E+0000\r\n 5.00000000000000E-0001\r\n"
                                                 b" 2.00000000000000E+0000\r\n"), repr(saved))
        native_run(WORKED, "x\n", "--csv", str(WORK / "native.csv"))
        driver.find_element(By.ID, "csv").click()
        check("the CSV download is the native --csv file",
              downloaded("pmdc.csv") == (WORK / "native.csv").read_bytes())
        native_run(WORKED, "Ssaved.toml\n")
        driver.find_element(By.ID, "toml").click()
        check("the TOML download is the description the program saves, every digit",
              downloaded("pmdc.toml") == (WORK / "saved.toml").read_bytes())
        driver.find_element(By.ID, "png").click()
        png = downloaded("pmdc.png")
        check("the PNG download is the native screenshot's picture",
              png is not None and differing_pixels(driver, png) == 0)

        # Printing: the print style sheet shows the chart on white paper in
        # place of the page: black is the paper, the white frame black ink.
        driver.execute_script("window.dispatchEvent(new Event('beforeprint'))")
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        printed = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const img = document.getElementById('printout');
            const read = () => {
              const c = document.createElement('canvas'); c.width = 640; c.height = 480;
              const g = c.getContext('2d'); g.drawImage(img, 0, 0);
              const at = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
              done({chart: getComputedStyle(document.getElementById('chart')).display,
                    shown: getComputedStyle(img).display, paper: at(2, 2), frame: at(60, 240)});
            };
            img.complete && img.naturalWidth ? read() : (img.onload = read);""")
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        check("printing shows the chart on white in place of the page",
              printed["chart"] == "none" and printed["shown"] == "block" and
              printed["paper"] == [255, 255, 255] and printed["frame"] == [0, 0, 0], str(printed))

        # Typed in, field by field; the fragment follows.
        open_page(driver)
        type_motor(driver, {"VS": "24", "KE": "7.5", "FS": "1.5", "FD": "0.2", "RC": "1.2"})
        check("a typed motor is drawn", chart_drawn(driver))
        typed = native_run("24\n7.5\n1.5\n0.2\n1.2\n", "x\n")
        differ = differing_pixels(driver, typed)
        check("the typed motor's canvas is the native screenshot", differ == 0, f"{differ} pixels differ")
        # The address is rewritten once typing pauses: wait for the whole motor
        # in it, not for the first fields typed.
        wanted = "#VS=24&KE=7.5&FS=1.5&FD=0.2&RC=1.2"
        wait_for(driver, f"return location.hash === '{wanted}'")
        fragment = driver.execute_script("return location.hash")
        check("the fragment follows the fields", fragment == wanted, fragment)

        # A blank KE (and KT) asks for one no-load point, as the dialogue does.
        open_page(driver, "VS=12&FS=2&FD=0.5&RC=2&V1=6&N1=1050")
        check("a blank is solved from the no-load point", chart_drawn(driver))
        solved = native_run("12\n\n\n2\n0.5\n2\n", "6\n1050\nx\n")
        differ = differing_pixels(driver, solved)
        check("the solved motor's canvas is the native screenshot", differ == 0, f"{differ} pixels differ")

        # Refusals, each beside its field, in the program's words.
        open_page(driver, "VS=12&KE=5&FS=2&FD=0.5&RC=2")
        chart_drawn(driver)
        type_motor(driver, {"FS": "-3"})
        check("a negative friction is refused", refusal(driver, "FS") == "Enter a positive number.",
              refusal(driver, "FS"))
        type_motor(driver, {"FS": "2", "RC": "0"})
        check("a zero resistance is refused", refusal(driver, "RC") == "Numeric value must be above zero.",
              refusal(driver, "RC"))
        driver.find_element(By.ID, "RC").send_keys(Keys.BACKSPACE, "2")
        driver.find_element(By.ID, "VS").send_keys(Keys.CONTROL, "a")
        driver.find_element(By.ID, "VS").send_keys(Keys.BACKSPACE)
        check("a blank supply voltage is refused", refusal(driver, "VS") ==
              "The power supply voltage cannot be solved: enter a value above zero.", refusal(driver, "VS"))
        open_page(driver, "VS=12&FS=2&FD=0.5&RC=2&V1=six&N1=1050")
        check("a point that is not a number is refused",
              refusal(driver, "V1") == "Motor Voltage and RPM must be numbers.", refusal(driver, "V1"))
        open_page(driver, "VS=1&KE=5&FS=100&FD=0.5&RC=2")
        failure = driver.find_element(By.ID, "failure").text
        check("the model's failure is shown", failure == "Motor stalled: static drag friction too high.", failure)

        # A motor description opened on the page, and one typed in SI.
        description = (pathlib.Path(__file__).resolve().parents[2] / "examples" / "coreless-12v.toml").read_text()
        (WORK / "coreless.toml").write_text(description)
        open_page(driver)
        driver.find_element(By.ID, "motor-file").send_keys(str(WORK / "coreless.toml"))
        check("an opened description is drawn", chart_drawn(driver))
        differ = differing_pixels(driver, native_run(description, "x\n", name="coreless.toml"))
        check("the description's canvas is the native screenshot", differ == 0, f"{differ} pixels differ")
        native_run(description, "Ssaved-coreless.toml\n", name="coreless.toml")
        (DOWNLOADS / "pmdc.toml").unlink(missing_ok=True)
        driver.find_element(By.ID, "toml").click()
        check("the TOML download of an opened description keeps its name, as the program's save does",
              downloaded("pmdc.toml") == (WORK / "saved-coreless.toml").read_bytes())
        open_page(driver, "voltage=24%20V&terminal_resistance=1.2%20Ohm&back_emf_constant=7.5%20V%2Fkrpm"
                          "&friction_torque=10%20mN*m&viscous_damping=0.01%20mN*m*s%2Frad")
        check("values typed in SI are drawn", chart_drawn(driver))
        typed_si = ('voltage = "24 V"\nterminal_resistance = "1.2 Ohm"\nback_emf_constant = "7.5 V/krpm"\n'
                    'friction_torque = "10 mN*m"\nviscous_damping = "0.01 mN*m*s/rad"\n')
        differ = differing_pixels(driver, native_run(typed_si, "x\n", name="typed.toml"))
        check("the SI motor's canvas is the native screenshot", differ == 0, f"{differ} pixels differ")
        report, _ = native_output(typed_si, "typed.toml", "--report", "--no-chart")
        shown = driver.execute_script("return document.querySelector('#check tbody').textContent")
        check("a description that lists nothing to check says so, as the report does",
              "  " + shown == report.splitlines()[-1], f"{shown!r} against {report.splitlines()[-1]!r}")
        type_motor(driver, {"voltage": "24 furlongs"})
        voltage_refused = refusal(driver, "voltage")
        check("a value in a unit of another kind is refused beside its field",
              voltage_refused.startswith('voltage: "furlongs" is no unit')
              and driver.find_element(By.ID, "failure").text == "", voltage_refused)

        check_datasheet(driver)
        open_data_files(driver)
        drop_data_file(driver)
        check_si_escaping(driver)

        # The hosted page from a server: the core module first, the full one
        # fetched once a description is opened.
        server = serve(PAGE.parent / "hosted")
        hosted = f"http://127.0.0.1:{server.server_address[1]}/pmdc.html"
        try:
            open_page(driver, "VS=12&KE=5&FS=2&FD=0.5&RC=2", page=hosted)
            check("the hosted page draws", chart_drawn(driver))
            differ = differing_pixels(driver, worked)
            check("the hosted page's canvas is the native screenshot", differ == 0, f"{differ} pixels differ")
            # A geared motor with thermal data: the continuous limit is drawn too.
            geared = (pathlib.Path(__file__).resolve().parents[2] / "examples" / "geared_24v.toml").read_text()
            (WORK / "geared.toml").write_text(geared)
            driver.find_element(By.ID, "motor-file").send_keys(str(WORK / "geared.toml"))
            wait_for(driver, "return document.getElementById('use-datasheet').checked")
            check("the hosted page loads the description reader for a file", chart_drawn(driver))
            differ = differing_pixels(driver, native_run(geared, "x\n", name="geared.toml"))
            check("and draws the description as the program does", differ == 0, f"{differ} pixels differ")
            # The core module reads a data file by itself.
            open_page(driver, page=hosted)
            (WORK / "hosted.dat").write_bytes(DATA_FILE)
            driver.find_element(By.ID, "motor-file").send_keys(str(WORK / "hosted.dat"))
            check("the hosted page opens a data file", chart_drawn(driver)
                  and differing_pixels(driver, worked) == 0)
        finally:
            server.shutdown()
    finally:
        driver.quit()
    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
