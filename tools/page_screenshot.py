"""Takes the README's picture of the page: a shared link run in headless Chromium.

    .venv/bin/python tools/page_screenshot.py docs/serve.png

Serves the page on a free port of 127.0.0.1, opens a hand-against-range link
at 1280 x 800, waits for the result, and writes a palette PNG (well under
200 KB). Needs Debian's chromium and chromium-driver, selenium and Pillow.
"""

from __future__ import annotations

import io
import shutil
import sys

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from corvu.web import running

LINK = "/?p=QQ%2B%2CAKs%2CAQs%2CKQs%2CJTs&p=JJ-77%2CAQs%2B%2CKQo&board=Ts9s2d&game=holdem"


def main(out: str) -> None:
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--hide-scrollbars"):
        options.add_argument(flag)
    driver = webdriver.Chrome(options=options, service=Service(shutil.which("chromedriver")))
    try:
        with running() as url:
            metrics = {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
            driver.get(url + LINK)
            results = driver.find_element(By.ID, "results")
            WebDriverWait(driver, 30).until(lambda d: results.get_attribute("data-state") == "done")
            infos = driver.find_elements(By.CSS_SELECTOR, ".player-info")
            WebDriverWait(driver, 30).until(lambda d: all(info.text for info in infos))
            picture = Image.open(io.BytesIO(driver.get_screenshot_as_png())).convert("RGB")
    finally:
        driver.quit()
    picture.quantize(colors=256, method=Image.Quantize.MEDIANCUT).save(out, optimize=True)
    print(f"{out}: {picture.width} x {picture.height}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/serve.png")
