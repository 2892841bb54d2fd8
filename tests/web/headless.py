"""Headless Chromium and a loopback server, as the page's test and benchmark use them.

Chromium and its driver are found on PATH, or named by PMDC_CHROMIUM and
PMDC_CHROMEDRIVER.
"""
import functools
import http.server
import os
import shutil
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

FLAGS = ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync")


def program(setting, *names):
    found = os.environ.get(setting) or next(filter(None, map(shutil.which, names)), None)
    if not found:
        raise SystemExit("headless: none of %s on PATH; name one in %s" % (", ".join(names), setting))
    return found


def chromium(profile, *flags):
    """A fresh browser with its own profile folder."""
    options = webdriver.ChromeOptions()
    options.binary_location = program("PMDC_CHROMIUM", "chromium", "chromium-browser")
    for flag in (*FLAGS, *flags, "--user-data-dir=" + str(profile)):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root otherwise
    service = Service(program("PMDC_CHROMEDRIVER", "chromedriver"))
    return webdriver.Chrome(service=service, options=options)


def serve(folder):
    """The folder from a server on the loopback address, for the caller's life."""
    class Handler(http.server.SimpleHTTPRequestHandler):
        # Connections kept open between requests, as a static host keeps
        # them: the page's three files need no new connection each.
        protocol_version = "HTTP/1.1"
        # .wasm as such, so that the browser compiles it as it streams in.
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          ".wasm": "application/wasm"}

        def log_message(self, *args):
            pass

    handler = functools.partial(Handler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
