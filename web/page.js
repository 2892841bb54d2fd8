// The page: the fields, the address's fragment, the chart in the canvas,
// the read-out under the pointer, the report, the downloads and printing.
// Every number and every message comes from the program's own code in the
// module; this script only moves text and pixels. Strict within its own
// function: the one file puts the module's loader before it in the same
// script.
(function () {
  "use strict";
  const WIDTH = 640, HEIGHT = 480;
  const PARAMETERS = ["VS", "KE", "KT", "FS", "FD", "RC"];
  const MOST_POINTS = 4;
  const DATA_FILE_NAME = "Quenvali.Dat";
  // The description's keys a datasheet gives, with an example unit each.
  const DATASHEET = [
    ["voltage", "Supply voltage", "12 V"],
    ["terminal_resistance", "Terminal resistance", "2 Ohm"],
    ["torque_constant", "Torque constant", "47.75 mN*m/A"],
    ["speed_constant", "Speed constant", "200 rpm/V"],
    ["back_emf_constant", "Back-EMF constant", "5 V/krpm"],
    ["no_load_current", "No-load current", "0.46 A"],
    ["friction_torque", "Friction torque", "14 mN*m"],
    ["viscous_damping", "Viscous damping", "0.034 mN*m*s/rad"],
    ["no_load_speed", "No-load speed", "2216 rpm"],
    ["stall_torque", "Stall torque", "272 mN*m"],
    ["stall_current", "Stall current", "6 A"],
    ["max_efficiency", "Maximum efficiency", "54 %"],
    ["max_efficiency_current", "Current at maximum efficiency", "1.66 A"],
    ["max_output_power", "Maximum output power", "15.8 W"],
    ["speed_torque_gradient", "Speed/torque gradient", "8.1 rpm/(mN*m)"],
  ];
  const DATASHEET_KEYS = DATASHEET.map((row) => row[0]);
  const $ = (id) => document.getElementById(id);
  let pmdc = null;
  let state = null;
  let lastFields = null;

  function pointKeys(n) {
    return ["V" + n, "N" + n];
  }

  function buildPointRows() {
    const rows = $("point-rows");
    for (let n = 1; n <= MOST_POINTS; n++) {
      const [v, r] = pointKeys(n);
      const row = document.createElement("div");
      row.className = "point";
      row.id = "point-" + n;
      row.hidden = true;
      row.innerHTML =
        `<span>Point ${n}</span>` +
        `<input id="${v}" name="${v}" inputmode="decimal" aria-label="Input Voltage, point ${n}" placeholder="Volts">` +
        `<input id="${r}" name="${r}" inputmode="decimal" aria-label="Input RPM, point ${n}" placeholder="RPM">` +
        `<span><output class="refusal" id="${v}-refusal"></output> <output class="refusal" id="${r}-refusal"></output></span>`;
      rows.appendChild(row);
    }
  }

  function buildDatasheetRows() {
    const rows = $("datasheet-rows");
    for (const [key, label, example] of DATASHEET) {
      const row = document.createElement("div");
      row.className = "field";
      row.innerHTML =
        `<label for="${key}">${label} <abbr>${key}</abbr></label>` +
        `<input id="${key}" name="${key}" placeholder="${example}"><output class="refusal" id="${key}-refusal"></output>`;
      rows.appendChild(row);
    }
  }

  function usingDatasheet() {
    return $("use-datasheet").checked;
  }

  // A field's text as one TOML basic string, quotes, backslashes and control
  // characters escaped: the reader sees the text as typed, and nothing typed
  // can end the string and start a key of its own.
  function tomlString(text) {
    const escape = (c) => (c === '"' || c === "\\" ? "\\" + c : "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
    return '"' + text.replace(/["\\\u0000-\u001f\u007f]/g, escape) + '"';
  }

  // The fields as a description file, one key a line in the table's order,
  // so that a line named in a refusal is a field.
  // The lines of an opened description that have no field here (its name,
  // the winding's heat, the gear) go on with the fields' lines.
  let carriedLines = [];
  function descriptionOfFields() {
    const keys = DATASHEET_KEYS.filter((key) => $(key).value.trim() !== "");
    const lines = keys.map((key) => key + " = " + tomlString($(key).value));
    return { keys, text: lines.concat(carriedLines).join("\n") + "\n" };
  }

  function keysOf(datasheet) {
    if (datasheet) return DATASHEET_KEYS.slice();
    const keys = PARAMETERS.slice();
    for (let n = 1; n <= MOST_POINTS; n++) keys.push(...pointKeys(n));
    return keys;
  }

  function allKeys() {
    return keysOf(usingDatasheet());
  }

  function readFields() {
    const fields = {};
    for (const key of allKeys()) fields[key] = $(key).value;
    return fields;
  }

  // The fragment holds the keys that have a value: VS=12&KE=5&...
  function fragmentOf(fields) {
    return allKeys()
      .filter((key) => fields[key] !== "")
      .map((key) => key + "=" + encodeURIComponent(fields[key]))
      .join("&");
  }

  // The motor in the address, read without the fields, so that the first
  // chart waits for none of them to be built.
  function fragmentMotor() {
    const params = new URLSearchParams(location.hash.replace(/^#/, ""));
    const datasheet = DATASHEET_KEYS.some((key) => params.has(key));
    const fields = {};
    for (const key of keysOf(datasheet)) fields[key] = params.get(key) || "";
    return { datasheet, fields };
  }

  function fieldsFromFragment() {
    const { datasheet, fields } = fragmentMotor();
    $("use-datasheet").checked = datasheet;
    for (const key of Object.keys(fields)) $(key).value = fields[key];
  }

  function showRefusals(refusals) {
    const every = PARAMETERS.concat(DATASHEET_KEYS);
    for (let n = 1; n <= MOST_POINTS; n++) every.push(...pointKeys(n));
    for (const key of every) {
      const line = refusals[key] || "";
      $(key + "-refusal").textContent = line;
      $(key).setAttribute("aria-invalid", line ? "true" : "false");
    }
  }

  function showPoints(asked) {
    $("points").hidden = asked === 0;
    for (let n = 1; n <= MOST_POINTS; n++) $("point-" + n).hidden = n > asked;
  }

  function cell(row, text, number) {
    const td = row.insertCell();
    td.textContent = text;
    if (number) td.className = "number";
  }

  function fillTable(id, rows, withSource) {
    const body = $(id).tBodies[0];
    body.textContent = "";
    for (const r of rows) {
      const tr = body.insertRow();
      cell(tr, r.name);
      cell(tr, r.what);
      if (withSource) cell(tr, r.source);
      cell(tr, r.value[0], true);
      cell(tr, r.value[1]);
      cell(tr, r.si.map((q) => q[0]).join("\n"), true);
      cell(tr, r.si.map((q) => q[1]).join("\n"));
    }
  }

  // Straight from the module's memory: a view, not a copy.
  let charted = false;
  function drawChart() {
    const pixels = pmdc._pmdc_pixels();
    const bytes = new Uint8ClampedArray(pmdc.HEAPU8.buffer, pixels, WIDTH * HEIGHT * 4);
    $("chart").getContext("2d").putImageData(new ImageData(bytes, WIDTH, HEIGHT), 0, 0);
    if (charted) return;
    charted = true;
    performance.mark("pmdc-first-chart");
    // And once the page holding it is laid out and painted.
    requestAnimationFrame(() => setTimeout(() => performance.mark("pmdc-first-frame"), 0));
  }

  // The address follows the fields once typing pauses: rewriting it is
  // slower than a redraw.
  let fragmentTimer = 0;
  function followInAddress(fields) {
    clearTimeout(fragmentTimer);
    fragmentTimer = setTimeout(() => {
      const fragment = fragmentOf(fields);
      if (location.hash.replace(/^#/, "") !== fragment) {
        history.replaceState(null, "", fragment ? "#" + fragment : location.pathname);
      }
    }, 250);
  }

  // Whole factors only, so every emulated pixel is a square of screen pixels.
  // Called as the layout settles (a resize observer), never forcing one.
  function fitChart() {
    const room = $("chart-area").clientWidth || WIDTH;
    const factor = Math.max(1, Math.floor(room / WIDTH));
    $("chart").style.width = WIDTH * factor + "px";
    $("chart").style.height = HEIGHT * factor + "px";
  }

  // KT is read only while KE is blank, as in the data file.
  function showKtInUse() {
    const ke = $("KE").value !== "";
    $("KT").disabled = ke;
    $("KT").placeholder = ke ? "from KE" : "";
  }

  // A refusal of the description names its line: the field of that line.
  function descriptionRefusals(keys) {
    const refusals = {};
    const m = /^line (\d+), column \d+: (.*)$/.exec(state.failure || "");
    if (m && keys[Number(m[1]) - 1]) {
      refusals[keys[Number(m[1]) - 1]] = m[2];
      state.failure = null;
    }
    return refusals;
  }

  // False when the fields are those of the state already shown.
  function evaluateParameters(fields) {
    const lines = keysOf(false).map((key) => key + "=" + fields[key].replace(/[\r\n]/g, " ")).join("\n");
    if (lines === lastFields) return false;
    lastFields = lines;
    state = JSON.parse(pmdc.UTF8ToString(pmdc._pmdc_update(pmdc.ptr(lines))));
    return true;
  }

  function evaluate(fields) {
    if (!usingDatasheet()) return evaluateParameters(fields);
    if (!pmdc.full) {
      needFull().then(update);
      return false;
    }
    const { keys, text } = descriptionOfFields();
    if (text === lastFields) return false;
    lastFields = text;
    state = JSON.parse(pmdc.UTF8ToString(pmdc._pmdc_describe(pmdc.ptr(text))));
    state.refusals = descriptionRefusals(keys);
    return true;
  }

  // The reader's warnings, then the check's: a listed value far from the
  // model's.
  function showWarnings(checkWarnings) {
    const list = $("warnings");
    list.textContent = "";
    for (const line of openedWarnings.concat(checkWarnings || [])) {
      list.appendChild(document.createElement("li")).textContent = line;
    }
  }

  // Each value the description lists beside the one the model computes.
  function fillCheck(rows) {
    $("check-part").hidden = !rows;
    const body = $("check").tBodies[0];
    body.textContent = "";
    for (const r of rows || []) {
      const tr = body.insertRow();
      tr.className = r.warn ? "warn" : "";
      cell(tr, r.what);
      cell(tr, r.key);
      cell(tr, r.listed[0], true);
      cell(tr, r.listed[1]);
      cell(tr, r.computed[0], true);
      cell(tr, r.computed[1]);
      cell(tr, r.deviation, true);
      cell(tr, r.warn ? "!" : "");
    }
    if (rows && !rows.length) {
      const td = body.insertRow().insertCell();
      td.colSpan = 8;
      td.textContent = "(the description lists no value the model computes)";
    }
  }

  function prepareFields() {
    showKtInUse();
    $("datasheet-rows").hidden = !usingDatasheet();
    for (const key of PARAMETERS) $(key).disabled = usingDatasheet() || (key === "KT" && $("KE").value !== "");
  }

  function update() {
    prepareFields();
    const fields = readFields();
    if (!evaluate(fields)) return;
    if (state.drawn) drawChart();
    show(fields);
  }

  // Everything of the state but the chart; the report of a motor the
  // fields solved asked for now, after the chart.
  function show(fields) {
    if (state.solved && !state.parameters) Object.assign(state, JSON.parse(pmdc.UTF8ToString(pmdc._pmdc_report())));
    showRefusals(state.refusals);
    showWarnings(state.check_warnings);
    showPoints(state.points);
    $("failure").textContent = state.failure || "";
    $("chart-area").classList.toggle("stale", !state.drawn);
    $("report").hidden = !state.parameters;
    if (state.parameters) {
      fillTable("parameters", state.parameters, true);
      fillTable("envelope", state.envelope, false);
      fillCheck(state.check);
    }
    for (const id of ["save", "png", "csv", "json", "toml", "print"]) $(id).disabled = !state.drawn;
    followInAddress(fields);
    document.body.dataset.state = state.drawn ? "drawn" : "waiting";
  }

  function readout(event) {
    if (!state || !state.drawn) return;
    const box = $("chart").getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * WIDTH) / box.width);
    const point = JSON.parse(pmdc.UTF8ToString(pmdc._pmdc_point(x)));
    $("readout").textContent = point ? point.summary : "\u00a0";
  }

  function download(name, blob) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function downloadText(kind, name, type) {
    if (!state || !state.drawn) return;
    download(name, new Blob([pmdc.UTF8ToString(pmdc._pmdc_file(kind))], { type: type }));
  }

  // Black is the paper, white the ink, and every other colour darkened,
  // its hue kept, until it stands 3:1 against white, as the colour printout.
  function linear(channel) {
    const v = channel / 255;
    return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
  }
  function contrast(r, g, b) {
    return 1.05 / (0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b) + 0.05);
  }
  function onPaper(r, g, b) {
    if (r === 0 && g === 0 && b === 0) return [255, 255, 255];
    if (r === 255 && g === 255 && b === 255) return [0, 0, 0];
    const scaled = (c, f) => Math.floor((c * f + 127) / 255);
    for (let f = 255; f > 0; f--) {
      const d = [scaled(r, f), scaled(g, f), scaled(b, f)];
      if (contrast(d[0], d[1], d[2]) >= 3) return d;
    }
    return [0, 0, 0];
  }

  function preparePrintout() {
    if (!state || !state.drawn) return;
    const source = $("chart").getContext("2d").getImageData(0, 0, WIDTH, HEIGHT);
    const paper = new Map();
    const d = source.data;
    for (let i = 0; i < d.length; i += 4) {
      const key = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
      if (!paper.has(key)) paper.set(key, onPaper(d[i], d[i + 1], d[i + 2]));
      const c = paper.get(key);
      d[i] = c[0];
      d[i + 1] = c[1];
      d[i + 2] = c[2];
    }
    const canvas = document.createElement("canvas");
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    canvas.getContext("2d").putImageData(source, 0, 0);
    $("printout").src = canvas.toDataURL("image/png");
  }

  function print() {
    if (!state || !state.drawn) return;
    preparePrintout();
    window.print();
  }

  function save() {
    downloadText(2, DATA_FILE_NAME, "text/plain");
  }

  // A description file fills the datasheet fields with its values as
  // written, so the chart and the check follow from the fields; what has no
  // field goes on with them. The reader's
  // warnings stay until the fields are edited.
  let openedWarnings = [];
  function openDescription(text) {
    const opened = JSON.parse(pmdc.UTF8ToString(pmdc._pmdc_describe(pmdc.ptr(text))));
    $("use-datasheet").checked = true;
    for (const key of DATASHEET_KEYS) $(key).value = "";
    carriedLines = [];
    for (const value of opened.values) {
      // A text a field cannot hold as it is (blank, or with a line end) goes on as its line.
      const fits = value.text !== null && value.text.trim() !== "" && !/[\r\n]/.test(value.text);
      if (fits && DATASHEET_KEYS.includes(value.key)) $(value.key).value = value.text;
      else carriedLines.push(value.line);
    }
    openedWarnings = opened.warnings;
    lastFields = null;
    update();
    if (!opened.values.length) {
      state = opened;
      $("failure").textContent = opened.failure || "";
      showWarnings([]);
    }
  }

  function readDescriptionFile(file) {
    Promise.all([file.text(), needFull()]).then(([text]) => openDescription(text));
  }

  // A motor data file fills the six fields as the program reads the file
  // it is given; its refused lines are listed in the program's words, and
  // the fields the file ends before are left blank.
  function openDataFile(name, bytes) {
    const at = pmdc._malloc(bytes.length + 1);
    pmdc.HEAPU8.set(bytes, at);
    const reading = JSON.parse(pmdc.UTF8ToString(pmdc._pmdc_data_file(at, bytes.length)));
    pmdc._free(at);
    $("use-datasheet").checked = false;
    openedWarnings = [];
    for (const key of allKeys()) $(key).value = reading.fields[key] || "";
    const notes = reading.refusals.map((line) => name + ", " + line);
    if (reading.refused > reading.refusals.length) {
      notes.push(`and ${reading.refused - reading.refusals.length} more lines refused`);
    }
    if (reading.unread) {
      notes.push(`${name} ends before ${reading.unread}: it and the values after it are blank here, to give or to solve.`);
    }
    showFileNotes(notes);
    lastFields = null;
    update();
  }

  function showFileNotes(lines) {
    const list = $("file-notes");
    list.textContent = "";
    for (const line of lines) list.appendChild(document.createElement("li")).textContent = line;
  }

  // A .toml name is a motor description, whatever it holds, as for the
  // program; any other file is read as a motor data file, as far as the
  // program would read it.
  const MAX_DATA_FILE_BYTES = 1 << 20;
  function openMotorFile(file) {
    if (!file) return;
    showFileNotes([]);
    if (/\.toml$/i.test(file.name)) return readDescriptionFile(file);
    Promise.all([file.slice(0, MAX_DATA_FILE_BYTES).arrayBuffer(), needFull()]).then(([data]) =>
      openDataFile(file.name, new Uint8Array(data)));
  }

  function connect() {
    buildPointRows();
    buildDatasheetRows();
    fieldsFromFragment();
    $("motor").addEventListener("input", (event) => {
      if (DATASHEET_KEYS.includes(event.target.id) || event.target.id === "use-datasheet") openedWarnings = [];
      update();
    });
    $("motor").addEventListener("change", update);
    window.addEventListener("hashchange", () => {
      fieldsFromFragment();
      update();
    });
    new ResizeObserver(fitChart).observe($("chart-area"));
    window.addEventListener("beforeprint", preparePrintout);
    $("chart").addEventListener("mousemove", readout);
    $("chart").addEventListener("mouseleave", () => ($("readout").textContent = "\u00a0"));
    $("print").addEventListener("click", print);
    $("save").addEventListener("click", save);
    $("png").addEventListener("click", () => $("chart").toBlob((blob) => download("pmdc.png", blob), "image/png"));
    $("csv").addEventListener("click", () => downloadText(0, "pmdc.csv", "text/csv"));
    // A described motor's results carry its check, from the full module.
    $("json").addEventListener("click", () => {
      if (!state || !state.check) return downloadText(1, "pmdc.json", "application/json");
      download("pmdc.json", new Blob([pmdc.UTF8ToString(pmdc._pmdc_described_json())], { type: "application/json" }));
    });
    $("toml").addEventListener("click", () =>
      needFull().then(() => {
        update();
        if (state && state.drawn) {
          download("pmdc.toml", new Blob([pmdc.UTF8ToString(pmdc._pmdc_description_file())], { type: "application/toml" }));
        }
      }));
    $("motor-file").addEventListener("change", (event) => openMotorFile(event.target.files[0]));
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      openMotorFile(event.dataTransfer.files[0]);
    });
    document.addEventListener("keydown", (event) => {
      if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
      const key = event.key.toUpperCase();
      if (key === "P") print();
      else if (key === "S") save();
      else return;
      event.preventDefault();
    });
    // The state of the first chart, unless the address held none the
    // start could draw (a datasheet's motor).
    prepareFields();
    const fields = readFields();
    if (evaluate(fields) && state.drawn) drawChart();
    if (state) show(fields);
  }

  // The module in use: the core, or the full one once descriptions are
  // asked for.
  function useModule(module, full) {
    pmdc = module;
    pmdc.full = full;
    // One buffer for the text handed in, grown as needed.
    let buffer = 0, size = 0;
    pmdc.ptr = (text) => {
      const bytes = new TextEncoder().encode(text + "\0");
      if (bytes.length > size) {
        if (buffer) pmdc._free(buffer);
        size = bytes.length * 2;
        buffer = pmdc._malloc(size);
      }
      pmdc.HEAPU8.set(bytes, buffer);
      return buffer;
    };
    lastFields = null;
  }

  // The full module's maker: in the one file, after the page's script
  // (there once the page is parsed); beside the hosted page, loaded.
  function fullMaker() {
    const parsed = new Promise((resolve) => {
      if (document.readyState !== "loading") resolve();
      else document.addEventListener("DOMContentLoaded", resolve, { once: true });
    });
    return parsed.then(() => new Promise((resolve, reject) => {
      if (typeof createPmdcFull === "function") return resolve(createPmdcFull);
      const script = document.createElement("script");
      script.src = "pmdc-full.js";
      script.onload = () => resolve(createPmdcFull);
      script.onerror = reject;
      document.head.appendChild(script);
    }));
  }

  // The one file holds the full module's WebAssembly as base64 (decoded by
  // the page's first lines); the hosted loader fetches its own.
  function fullSettings() {
    const held = document.getElementById("pmdc-full-binary");
    if (!held) return {};
    return {
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(pmdcBinary(held.textContent), imports).then((made) => receive(made.instance));
        return {};
      },
    };
  }

  let fullModule = null;
  function needFull() {
    if (pmdc.full) return Promise.resolve();
    if (!fullModule) {
      fullModule = fullMaker()
        .then((create) => create(fullSettings()))
        .then((module) => useModule(module, true));
    }
    return fullModule;
  }

  // The page compiles its core's WebAssembly in its head, the one file at
  // once, the hosted page while it goes on parsing: the module is made from
  // that, not fetched again, and made at once when compiled, so the first
  // chart follows this script straight away.
  function startSettings() {
    const compiled = window.pmdcCompiled, compiling = window.pmdcCompiling;
    if (!compiled && !compiling) return {};
    return {
      instantiateWasm(imports, receive) {
        if (compiled) receive(new WebAssembly.Instance(compiled, imports));
        else compiling.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => receive(instance));
        return {};
      },
    };
  }

  // The chart of the address's motor first, from the fragment's text; the
  // fields, their rows and listeners, and the report after it.
  createPmdc(startSettings()).then((module) => {
    performance.mark("pmdc-module-ready");
    useModule(module, false);
    const first = fragmentMotor();
    if (!first.datasheet && evaluateParameters(first.fields) && state.drawn) drawChart();
    connect();
  });
})();
