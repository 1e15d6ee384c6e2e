"""The page of `corvu serve` in headless Chromium (Debian's chromium and
chromium-driver, driven by Selenium): ranges on the grid, cards, runs, links,
Stop, input errors, colours that read, and screenshots at two sizes."""

import re
import shutil
import time
from urllib.parse import quote

import pytest

pytest.importorskip("fastapi", reason="the web extra (FastAPI) is not installed")
webdriver = pytest.importorskip("selenium.webdriver", reason="selenium is not installed")

from selenium.webdriver import ActionChains  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

import corvu  # noqa: E402
from conftest import running_server, wait_until  # noqa: E402
from corvu import _colors  # noqa: E402
from corvu.web.app import games  # noqa: E402

pytestmark = pytest.mark.browser

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
WAIT = 20  # seconds: the longest any step may take
FLOP = "Ts9s2d"


@pytest.fixture(scope="module")
def server():
    with running_server(workers=2, max_seconds=30) as url:
        yield url


@pytest.fixture(scope="module")
def browser():
    if CHROMIUM is None or DRIVER is None:
        pytest.skip(
            "Debian's chromium and chromium-driver are not installed (apt-get install chromium chromium-driver)"
        )
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu", "--hide-scrollbars"):
        options.add_argument(flag)
    driver = webdriver.Chrome(options=options, service=Service(DRIVER))
    driver.set_page_load_timeout(WAIT)
    driver.set_window_size(1280, 800)
    yield driver
    driver.quit()


def link(players, board="", game="holdem", **extra):
    query = [f"p={quote(player, safe='')}" for player in players]
    if board:
        query.append(f"board={board}")
    query.append(f"game={game}")
    query += [f"{name}={value}" for name, value in extra.items()]
    return "/?" + "&".join(query)


def open_page(browser, server, path="/"):
    browser.get(server + path)
    WebDriverWait(browser, WAIT).until(lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-ready"))


def finished(browser):
    """Waits for the run to end; returns how: done, error or stopped."""
    results = browser.find_element(By.ID, "results")
    WebDriverWait(browser, WAIT).until(lambda d: results.get_attribute("data-state") in ("done", "error", "stopped"))
    return results.get_attribute("data-state")


def table_values(browser, column):
    """The numbers behind one column of the result table, a row per player."""
    rows = browser.find_elements(By.CSS_SELECTOR, "#result-table tbody tr")
    return [float(row.find_elements(By.CSS_SELECTOR, "td")[column].get_attribute("data-value")) for row in rows]


def player_text(browser, index):
    return browser.find_element(By.CSS_SELECTOR, f'.player[data-index="{index}"] .player-text')


def cell(browser, name):
    return browser.find_element(By.CSS_SELECTOR, f'.range-grid .cell[data-cls="{name}"]')


def rgb(css):
    """'rgb(12, 34, 56)' as '#0c2238'."""
    parts = [int(part) for part in re.findall(r"\d+", css)[:3]]
    return "#" + "".join(f"{part:02x}" for part in parts)


def test_grid_board_and_run_give_the_package_figures(browser, server):
    open_page(browser, server)
    player_text(browser, 0).send_keys("AhKh")
    browser.find_element(By.CSS_SELECTOR, '.player[data-index="1"] .player-name').click()
    actions = ActionChains(browser)
    actions.click_and_hold(cell(browser, "AA")).move_to_element(cell(browser, "KK"))
    actions.move_to_element(cell(browser, "QQ")).release().perform()
    cell(browser, "AKs").click()
    assert player_text(browser, 1).get_attribute("value") == "QQ+,AKs"
    assert [cell(browser, name).get_attribute("aria-pressed") for name in ("AA", "QQ", "JJ", "AKs")] == [
        "true",
        "true",
        "false",
        "true",
    ]
    browser.find_element(By.CSS_SELECTOR, '.target[data-target="board"]').click()
    for card in ("Ts", "9s", "2d"):
        browser.find_element(By.CSS_SELECTOR, f'.deck-card[data-card="{card}"]').click()
    # Cards in use cannot be picked twice.
    assert not browser.find_element(By.CSS_SELECTOR, '.deck-card[data-card="Ah"]').is_enabled()
    browser.find_element(By.ID, "run").click()
    assert finished(browser) == "done"
    expected = corvu.equity("AhKh", "QQ+,AKs", board=FLOP)
    assert table_values(browser, 0) == expected.equity
    assert "p=QQ%2B%2CAKs" in browser.current_url
    assert "board=Ts9s2d" in browser.current_url


def test_a_shared_link_runs_on_load_and_equals_the_package(browser, server):
    open_page(browser, server, link(["AhKh", "QQ+,AKs"], FLOP))
    assert finished(browser) == "done"
    expected = corvu.equity("AhKh", "QQ+,AKs", board=FLOP)
    assert table_values(browser, 0) == expected.equity
    caption = browser.find_element(By.CSS_SELECTOR, "#result-table caption").text
    assert caption == f"exact: {expected.trials:,} boards"
    # The per-class grid of the range, coloured as the package colours it.
    classes = corvu.range_equity("AhKh", "QQ+,AKs", FLOP).class_equities("villain")
    WebDriverWait(browser, WAIT).until(lambda d: d.find_element(By.ID, "range-results").is_displayed())
    for name, value in classes.items():
        box = browser.find_element(By.CSS_SELECTOR, f'.eq-cell[data-cls="{name}"]')
        assert float(box.get_attribute("data-value")) == pytest.approx(value, abs=1e-12)
        assert rgb(box.value_of_css_property("background-color")) == _colors.equity_colour(value)

    open_page(browser, server, link(["AhKh", "QQ+", "JJ-99"], FLOP))
    assert finished(browser) == "done"
    multiway = corvu.equity("AhKh", "QQ+", "JJ-99", board=FLOP)
    assert table_values(browser, 0) == multiway.equity
    assert table_values(browser, 1) == multiway.win


def test_text_and_grid_stay_in_sync(browser, server):
    open_page(browser, server)
    box = player_text(browser, 0)
    box.send_keys("AKs:0.5,QQ+")
    WebDriverWait(browser, WAIT).until(lambda d: cell(d, "QQ").get_attribute("aria-pressed") == "true")
    assert cell(browser, "AKs").get_attribute("aria-pressed") == "mixed"
    assert cell(browser, "AKs").get_attribute("aria-label") == "AKs, 50% in the range"
    # Keyboard: a cell is a button; Space toggles it and the text follows.
    cell(browser, "JJ").send_keys(Keys.SPACE)
    assert box.get_attribute("value") == "JJ+,AKs:0.5"
    # Arrow keys move between cells; only one cell is on the Tab path.
    cell(browser, "JJ").send_keys(Keys.ARROW_DOWN)
    assert browser.switch_to.active_element.get_attribute("data-cls") == "JTo"
    assert len(browser.find_elements(By.CSS_SELECTOR, '.range-grid .cell[tabindex="0"]')) == 1
    # One combo of a class from the suit picker.
    cell(browser, "AKs").click()  # a click selects the class, clearing it: pick one suit combo back
    browser.find_element(By.CSS_SELECTOR, '.suit-cell[data-combo="AhKh"]').click()
    assert box.get_attribute("value") == "JJ+,AhKh"
    assert corvu.Range(box.get_attribute("value")) == corvu.Range("JJ+,AhKh")


def test_range_text_the_page_writes_reads_back_as_the_same_combos(browser, server):
    open_page(browser, server)
    # Random ranges built in the page: whole classes at shared weights (runs such as
    # "99-66", "ATs+"), classes cut to a few combos, single combos.
    written = browser.execute_async_script(
        """
        const done = arguments[arguments.length - 1];
        import("/static/js/range.js").then(({ CLASSES, classCombos, rangeText }) => {
          let seed = 7;
          const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
          const weights = [1, 1, 0.5, 0.25];
          const cases = [];
          for (let n = 0; n < 40; n++) {
            const map = new Map();
            for (const name of CLASSES) {
              const roll = random();
              if (roll < 0.5) continue;
              const weight = weights[Math.floor(random() * weights.length)];
              for (const [, , combo] of classCombos(name)) {
                if (roll > 0.9 && random() < 0.5) continue;
                map.set(combo, weight);
              }
            }
            cases.push([rangeText(map), [...map]]);
          }
          done(cases);
        });
        """
    )
    assert len(written) == 40
    for text, combos in written:
        assert dict(corvu.Range(text)) == dict(combos), text


def test_stop_ends_a_long_run(browser, server):
    wide = ["22+,A2s+,K9o+", "K2s+,QTo+", "Q2o+,J8s+"]
    open_page(browser, server, link(wide, iter=2_000_000_000, seed=1))
    status = browser.find_element(By.ID, "status")
    WebDriverWait(browser, WAIT).until(lambda d: re.search(r"\d+%", status.text))
    browser.find_element(By.ID, "stop").click()
    assert finished(browser) == "stopped"
    assert status.text == "Stopped"
    assert browser.find_element(By.ID, "run").is_enabled()
    import httpx

    assert wait_until(lambda: httpx.get(f"{server}/api/health").json()["load"]["running"] == 0), "the engine ran on"


def test_an_input_error_shows_the_package_message(browser, server):
    open_page(browser, server, link(["AhKh", "QQ+ KK"]))
    assert finished(browser) == "error"
    with pytest.raises(ValueError) as raised:
        corvu.equity("AhKh", "QQ+ KK")
    assert browser.find_element(By.ID, "error").text == str(raised.value)
    info = browser.find_element(By.CSS_SELECTOR, '.player[data-index="1"] .player-info')
    WebDriverWait(browser, WAIT).until(lambda d: "unexpected characters" in info.text)


def test_other_games_size_hands_by_their_hole_cards(browser, server):
    open_page(browser, server, link(["AsKsQh2d", "JcTc9d8d"], "Ts7c3h", game="plo"))
    assert finished(browser) == "done"
    assert len(browser.find_elements(By.CSS_SELECTOR, '.player[data-index="0"] .slot')) == 4
    assert not browser.find_element(By.ID, "editor").is_displayed()  # no 13 x 13 grid for four-card hands
    assert table_values(browser, 0) == corvu.equity("AsKsQh2d", "JcTc9d8d", board="Ts7c3h", game="plo").equity
    options = [o.get_attribute("value") for o in browser.find_elements(By.CSS_SELECTOR, "#game option")]
    assert options == [game["key"] for game in games()]


def test_text_on_every_colour_reads(browser, server):
    open_page(browser, server, link(["QQ+,AKs,T9s:0.5", "JJ-88,AQs+"], FLOP))
    assert finished(browser) == "done"
    painted = browser.execute_script(
        "return [...document.querySelectorAll('.eq-cell, .range-grid .cell, #result-table td.equity')]"
        ".map(e => [getComputedStyle(e).backgroundColor, getComputedStyle(e).color, e.textContent])"
    )
    assert len(painted) > 300
    for background, text, label in painted:
        assert _colors.contrast(rgb(background), rgb(text)) >= 4.5, label


def test_screenshots_at_desktop_and_phone_sizes(browser, server, tmp_path):
    try:
        for name, width, height in (("desktop", 1280, 800), ("phone", 390, 844)):
            metrics = {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500}
            browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
            open_page(browser, server, link(["AhKh", "QQ+,AKs"], FLOP))
            assert finished(browser) == "done"
            time.sleep(0.2)  # let the last paint land
            inner = browser.execute_script("return document.documentElement.clientWidth")
            wide = browser.execute_script("return document.documentElement.scrollWidth")
            assert wide <= inner, f"the page scrolls sideways at {width} px"
            shot = tmp_path / f"corvu-{name}.png"
            assert browser.save_screenshot(str(shot))
            png = shot.read_bytes()
            assert png[:8] == b"\x89PNG\r\n\x1a\n"
            assert int.from_bytes(png[16:20], "big") == width  # the IHDR width: the page at that size
            loaded = browser.execute_script(
                "return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))"
                ".filter(e => !e.name.includes('/api/')).reduce((sum, e) => sum + e.encodedBodySize, 0)"
            )
            assert 0 < loaded < 300 * 1024
    finally:
        browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def breakdown_rows(browser):
    """(name, combos, fraction, equity) of each row of the breakdown panel: made classes, then draws."""
    found = []
    for group in ("made", "draws"):
        for row in browser.find_elements(By.CSS_SELECTOR, f"#breakdown-table tbody.{group} tr[data-name]"):
            values = [cell.get_attribute("data-value") for cell in row.find_elements(By.CSS_SELECTOR, "td")]
            equity = float(values[2]) if len(values) > 2 and values[2] is not None else None
            found.append((group, row.get_attribute("data-name"), float(values[0]), float(values[1]), equity))
    return found


def test_a_range_on_a_flop_shows_its_breakdown(browser, server):
    hero, villain, board = "QQ+,AK,KQs,JTs", "JJ,TT,AQs", "KsTd2c"
    open_page(browser, server, link([hero, villain], board))
    assert finished(browser) == "done"
    panel = browser.find_element(By.ID, "breakdown")
    assert panel.is_displayed()
    expected = corvu.breakdown(hero, board, villain=villain)
    assert breakdown_rows(browser) == [
        (group, row.name, row.combos, row.fraction, row.equity)
        for group, rows in (("made", expected.made), ("draws", expected.draws))
        for row in rows
    ]
    caption = browser.find_element(By.CSS_SELECTOR, "#breakdown-table caption").text
    assert caption.startswith(f"{hero} on {expected.board}: 33 combos; {100 * expected.equity:.2f}% against {villain}")
    for row in expected.made:
        box = browser.find_element(By.CSS_SELECTOR, f'#breakdown-table tr[data-name="{row.name}"] td.equity')
        assert rgb(box.value_of_css_property("background-color")) == _colors.equity_colour(row.equity)
        assert (
            _colors.contrast(
                rgb(box.value_of_css_property("background-color")), rgb(box.value_of_css_property("color"))
            )
            >= 4.5
        )
    # Keyboard: Tab from Run reaches the first class (a bounded walk); Enter opens its combos.
    summary = browser.find_element(By.CSS_SELECTOR, '#breakdown-table tr[data-name="set"] summary')
    hands = browser.find_element(By.CSS_SELECTOR, '#breakdown-table tr[data-name="set"] .hands')
    assert not hands.is_displayed()
    browser.find_element(By.ID, "run").send_keys("")  # focuses it
    for _ in range(400):
        if browser.switch_to.active_element == summary:
            break
        ActionChains(browser).send_keys(Keys.TAB).perform()
    assert browser.switch_to.active_element == summary
    ActionChains(browser).send_keys(Keys.ENTER).perform()
    assert hands.text == " ".join(expected["set"].hands)

    # No breakdown without a board, or for a single hand.
    open_page(browser, server, link([hero, villain]))
    assert finished(browser) == "done"
    assert not browser.find_element(By.ID, "breakdown").is_displayed()
    open_page(browser, server, link(["AhKh", villain], board))
    assert finished(browser) == "done"
    assert not browser.find_element(By.ID, "breakdown").is_displayed()
    # Three players: the breakdown of player 1's range, with no equities.
    open_page(browser, server, link([hero, villain, "AA"], board))
    assert finished(browser) == "done"
    alone = corvu.breakdown(hero, board)
    assert [row[1:4] for row in breakdown_rows(browser)] == [
        (row.name, row.combos, row.fraction) for row in (*alone.made, *alone.draws)
    ]
    assert all(row[4] is None for row in breakdown_rows(browser))
