"""
Experimental Python binding of corvu, a poker computation library.
"""
from __future__ import annotations
from . import card
from . import deck
from . import simulation
from . import eval
from . import range
from . import utils
from . import canonicalize
__all__: list[str] = ['canonicalize', 'card', 'deck', 'eval', 'range', 'simulation', 'utils']
__version__: str = '0.1.0'
